#pragma once
// The five stretch modes: scale factors and drawn size from a client size and
// the animation's natural size. Pure; nearest() rounds half to even.
#include <cstdint>

namespace anigif {

// Rounds to the nearest integer, ties to even (the host's rounding of lengths).
int32_t Nearest(double value);

// Width/Height in: the client size, out: the drawn size. W and H are the natural
// size. Returns false (nothing changed) when W or H is 0 in a mode that divides.
bool ComputeStretchRule(int32_t mode, int32_t W, int32_t H, int32_t& Width, int32_t& Height,
                        float& ScaleX, float& ScaleY);

}  // namespace anigif
