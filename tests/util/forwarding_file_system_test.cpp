// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/forwarding_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/stoppable_file_system.h"

namespace tolmir {
namespace {

// Answers every operation with a failure that names it, and keeps the name, so that a
// layer over it shows which operation reached it. The operations FileSystem gives a body
// of its own are those a wrapper could leave unforwarded without the compiler noticing.
class NamingFileSystem final : public FileSystem {
  public:
    std::string reached;

    Status openRead(const std::string&, std::unique_ptr<File>*) override {
        return answer("openRead");
    }
    Status openReadWrite(const std::string&, std::unique_ptr<File>*) override {
        return answer("openReadWrite");
    }
    Status create(const std::string&, std::unique_ptr<File>*, const FileAccess&) override {
        return answer("create");
    }
    Status openAppend(const std::string&, std::unique_ptr<File>*, const FileAccess&) override {
        return answer("openAppend");
    }
    Status readInput(const std::string&, const InputBlocks&) override {
        return answer("readInput");
    }
    Status readStandardInput(const InputBlocks&) override { return answer("readStandardInput"); }
    Status rename(const std::string&, const std::string&) override { return answer("rename"); }
    Status remove(const std::string&) override { return answer("remove"); }
    Status listDirectory(const std::string&, std::vector<DirectoryEntry>*) override {
        return answer("listDirectory");
    }
    FileKind kindOf(const std::string&, int*) override {
        reached = "kindOf";
        return FileKind::fifo;
    }
    FileKind entryKindOf(const std::string&, int*) override {
        reached = "entryKindOf";
        return FileKind::device;
    }
    Status entryIdentityOf(const std::string&, EntryIdentity*) override {
        return answer("entryIdentityOf");
    }
    Status identify(const std::string&, FileIdentity*) override { return answer("identify"); }
    Status accessOf(const std::string&, FileAccess*) override { return answer("accessOf"); }
    Status checkRename(const std::string&, const std::string&) override {
        return answer("checkRename");
    }
    Status syncDirectory(const std::string&) override { return answer("syncDirectory"); }
    Status lockDirectory(const std::string&, std::unique_ptr<DirectoryLock>*) override {
        return answer("lockDirectory");
    }
    Status createDirectory(const std::string&) override { return answer("createDirectory"); }
    Status removeDirectory(const std::string&) override { return answer("removeDirectory"); }
    Status freeSpace(const std::string&, std::uint64_t*) override { return answer("freeSpace"); }
    Status checkDirectoryUnmoved(const std::string&) override {
        return answer("checkDirectoryUnmoved");
    }

  private:
    Status answer(const std::string& operation) {
        reached = operation;
        return Status::ioError(operation);
    }
};

// One call of each operation, and what it answered.
struct Operation {
    const char* name;
    std::function<std::string(FileSystem&)> call;
};

std::string said(const Status& s) {
    return s.message();
}

std::vector<Operation> everyOperation() {
    const std::string p = "/d/NAME2.DAT";
    const std::string d = "/d/";
    const FileSystem::InputBlocks take = [](std::string_view) { return Status::ok(); };
    return {
        {"openRead",
         [=](FileSystem& fs) {
             std::unique_ptr<File> f;
             return said(fs.openRead(p, &f));
         }},
        {"openReadWrite",
         [=](FileSystem& fs) {
             std::unique_ptr<File> f;
             return said(fs.openReadWrite(p, &f));
         }},
        {"create",
         [=](FileSystem& fs) {
             std::unique_ptr<File> f;
             return said(fs.create(p, &f));
         }},
        {"openAppend",
         [=](FileSystem& fs) {
             std::unique_ptr<File> f;
             return said(fs.openAppend(p, &f));
         }},
        {"readInput", [=](FileSystem& fs) { return said(fs.readInput(p, take)); }},
        {"readStandardInput", [=](FileSystem& fs) { return said(fs.readStandardInput(take)); }},
        {"rename", [=](FileSystem& fs) { return said(fs.rename(p, p)); }},
        {"remove", [=](FileSystem& fs) { return said(fs.remove(p)); }},
        {"listDirectory",
         [=](FileSystem& fs) {
             std::vector<DirectoryEntry> e;
             return said(fs.listDirectory(d, &e));
         }},
        {"kindOf", [=](FileSystem& fs) { return fs.kindOf(p) == FileKind::fifo ? "fifo" : "?"; }},
        {"entryKindOf",
         [=](FileSystem& fs) { return fs.entryKindOf(p) == FileKind::device ? "device" : "?"; }},
        {"entryIdentityOf",
         [=](FileSystem& fs) {
             EntryIdentity i;
             return said(fs.entryIdentityOf(p, &i));
         }},
        {"identify",
         [=](FileSystem& fs) {
             FileIdentity i;
             return said(fs.identify(p, &i));
         }},
        {"accessOf",
         [=](FileSystem& fs) {
             FileAccess a;
             return said(fs.accessOf(p, &a));
         }},
        {"checkRename", [=](FileSystem& fs) { return said(fs.checkRename(p, p)); }},
        {"syncDirectory", [=](FileSystem& fs) { return said(fs.syncDirectory(d)); }},
        {"lockDirectory",
         [=](FileSystem& fs) {
             std::unique_ptr<DirectoryLock> l;
             return said(fs.lockDirectory(d, &l));
         }},
        {"createDirectory", [=](FileSystem& fs) { return said(fs.createDirectory(d)); }},
        {"removeDirectory", [=](FileSystem& fs) { return said(fs.removeDirectory(d)); }},
        {"freeSpace",
         [=](FileSystem& fs) {
             std::uint64_t b = 0;
             return said(fs.freeSpace(d, &b));
         }},
        {"checkDirectoryUnmoved",
         [=](FileSystem& fs) { return said(fs.checkDirectoryUnmoved(d)); }},
    };
}

// Every operation reaches the wrapped layer and answers what it answered, through the
// plain forwarding layer and through the stoppable one while no stop was asked.
TEST(ForwardingFileSystem, EveryOperationReachesTheWrappedLayer) {
    NamingFileSystem inner;
    ForwardingFileSystem forwarding(inner);
    StoppableFileSystem stoppable(inner);
    const std::vector<std::pair<const char*, FileSystem*>> layers = {{"forwarding", &forwarding},
                                                                     {"stoppable", &stoppable}};
    for (const auto& [layer, fs] : layers) {
        for (const Operation& op : everyOperation()) {
            SCOPED_TRACE(std::string(layer) + " " + op.name);
            inner.reached.clear();
            const std::string answered = op.call(*fs);
            EXPECT_EQ(inner.reached, op.name);
            inner.reached.clear();
            EXPECT_EQ(answered, op.call(inner));
        }
    }
}

}  // namespace
}  // namespace tolmir
