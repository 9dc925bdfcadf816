#pragma once
// The program's 8x13 bitmap font for printable ASCII: 13 rows per character, bottom row first, one
// byte per row with the leftmost pixel in the highest bit. The character's baseline is row 2.

#include <cstdint>

// The 13 rows of a character from space to tilde, or null for any other.
const std::uint8_t* g3FontGlyph(unsigned char c);
