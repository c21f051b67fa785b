// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of the test file layers that wrap another (util/forwarding_file_system.h), but
// readInput keeps FileSystem's own, built on openRead, so that a wrapper sees the opens it
// makes.

#include <string>

#include "util/forwarding_file_system.h"

namespace tolmir::testing {

class ForwardingFileSystem : public tolmir::ForwardingFileSystem {
  public:
    using tolmir::ForwardingFileSystem::ForwardingFileSystem;

    Status readInput(const std::string& path, const InputBlocks& take) override {
        // FileSystem's own, built on openRead, so that a wrapper sees the open; the base's
        // forwarding would pass the call by.
        return FileSystem::readInput(path, take);  // NOLINT(bugprone-parent-virtual-call)
    }
};

}  // namespace tolmir::testing
