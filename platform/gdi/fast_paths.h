#pragma once
// Switch between the specialised blit kernels and the general row-by-row
// conversion. Both give the same pixels; tests turn the fast kernels off to
// compare them with the general path.
namespace gdi {

bool FastPathsEnabled();
// Returns the previous setting.
bool SetFastPathsEnabled(bool enabled);

}  // namespace gdi
