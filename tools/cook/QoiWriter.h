#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace cook {

// Encodes an RGBA32 surface (bytes R, G, B, A; straight alpha) as a QOI image. The game loads its
// sheets in this format: it decodes several times faster than PNG for a file of about the same
// size, and the title screen's sheets are decoded before its first frame.
std::vector<uint8_t> EncodeQoi(const SDL_Surface* rgba);

}  // namespace cook
