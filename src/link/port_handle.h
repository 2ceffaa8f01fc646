#pragma once

// The open serial port's file descriptor; -1 means closed.
using PortHandle = int;
inline constexpr PortHandle kInvalidHandle = -1;
