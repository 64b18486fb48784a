#pragma once

// The versions of the libraries the audio layer is built on, as the
// configuration's information page lists them.

#include <cstdint>
#include <string>
#include <vector>

struct TAlLibraryVersion {
    std::string Name;
    // major << 24 | minor << 16 | patch << 8 | build, as far as the library tells.
    uint32_t Version = 0;
};

std::vector<TAlLibraryVersion> AlLibraryVersions();
