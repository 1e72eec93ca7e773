#pragma once

#include <cstddef>
#include <cstdint>

// Writes the bytes as a family file, opens it and reads every field of every record, the names list and
// a look-up by name. A damaged or hostile file may fail to open or fail while being read, but only with
// an EngineError; anything else escapes and is a finding.
void readFamilyFile(const std::uint8_t* data, std::size_t size);
