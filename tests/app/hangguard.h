#pragma once

// The bound of every wait for state in the program's tests: a guard against a hang only, so
// that a loaded machine never fails a wait that a fault alone would.
inline constexpr int HangGuardMs = 60000;
