#pragma once
// The five stretch modes: scale factors and drawn size from a client size and
// the animation's natural size. Pure; nearest() rounds half to even.
#include <cstdint>

namespace anigif {

// The Stretch property's modes, stored and set as these numbers. A stored
// value outside them is kept as it is; the rule below says what it draws.
inline constexpr int32_t kStretchNone = 0;        // natural size, cut to the control
inline constexpr int32_t kStretchKeepAspect = 1;  // fitted to the control, aspect kept
inline constexpr int32_t kStretchFill = 2;        // filling the control, each axis alone
inline constexpr int32_t kStretchShrinkOnly = 3;  // as KeepAspect, but never enlarged
inline constexpr int32_t kStretchNatural = 4;     // natural size, the control sized to it

// Rounds to the nearest integer, ties to even (the host's rounding of lengths).
// A NaN or a value outside the 32-bit range raises the overflow error (6), as
// the host's integer conversion does.
int32_t Nearest(double value);

// True when Nearest(value) has a 32-bit result rather than the overflow error.
bool NearestFits(double value);

// Width/Height in: the client size, out: the drawn size. W and H are the natural
// size. Returns false and changes nothing when W or H is below 1 in a mode that
// divides by them (1, 2, 3 and the values outside 0..4): such an image has no
// scale, so the factors keep what they held and the control keeps its size.
bool ComputeStretchRule(int32_t mode, int32_t W, int32_t H, int32_t& Width, int32_t& Height,
                        float& ScaleX, float& ScaleY);

// True when the factors draw with stretching: anything but exactly 1.0 in both.
bool IsStretched(float ScaleX, float ScaleY);

}  // namespace anigif
