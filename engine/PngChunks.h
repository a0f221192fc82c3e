#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Reads up to count bytes at an offset of a file into destination and gives how many it read.
using PngByteReader = std::function<std::size_t (std::uint64_t offset, unsigned char* destination, std::size_t count)>;

// Whether every chunk of a PNG of size bytes, from the first after the signature up to IEND, fits
// in the file with its length, type and checksum. libpng reserves and clears the length a chunk
// claims before it reads a byte of it, so a chunk that claims more than the file holds costs up
// to 2 GB for a file of a few bytes, and cannot be read anyway. A file that ends between chunks
// claims nothing more; a read that gives fewer bytes than the size promised is false.
// At most maxChunks chunks are looked at (true when there are more): enough for any photo, whose
// picture data comes in chunks of kilobytes at least.
bool pngChunksFitInFile (std::uint64_t size, const PngByteReader& readAt, std::uint64_t maxChunks = UINT64_MAX);

// The same for a whole PNG in memory, every chunk.
bool pngChunksFitInFile (const std::vector<unsigned char>& bytes);
