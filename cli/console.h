// The standard streams as the command line needs them; one implementation per platform.
#pragma once

#include <cstddef>

namespace skarvel {

// True when standard input is an interactive terminal (a console on Windows), where a
// question can be asked and answered.
bool StdinIsTerminal();

// Makes standard input and output pass bytes unchanged: plans and route files keep their
// CR LF, and a byte 26 ends nothing.
void UseBinaryStdio();

// Readies memory for converting one plan of size bytes (from standard input) where that pays:
// a large plan's bytes, its line index and its route text then sit on large pages.
void PrepareMemoryForPlan(std::size_t size);

}  // namespace skarvel
