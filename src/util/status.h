// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcome of an operation that can fail for a reason the user must be told.
// Ordinary failures are never thrown: they travel up as a Status whose message names
// what failed, the file and the system's reason, ready to be shown as it stands.

#include <string>
#include <string_view>
#include <utility>

namespace tolmir {

class [[nodiscard]] Status {
  public:
    enum class Code {
        ok,
        notFound,  // a file or directory that must exist does not
        ioError,   // the operating system refused a file operation
        badData,   // a file's content breaks its format
        refused,   // the request is understood but not allowed (locked directory, ...)
        invalid,   // a caller passed something unusable (bad usage, bad edit line)
    };

    Status() = default;
    static Status ok() { return Status(); }
    static Status notFound(std::string m) { return Status(Code::notFound, std::move(m)); }
    static Status ioError(std::string m) { return Status(Code::ioError, std::move(m)); }
    static Status badData(std::string m) { return Status(Code::badData, std::move(m)); }
    static Status refused(std::string m) { return Status(Code::refused, std::move(m)); }
    static Status invalid(std::string m) { return Status(Code::invalid, std::move(m)); }

    // The same failure, remembering the system's error number behind it (errno), for
    // callers that must answer with it (the file tests' error code).
    Status withSystemError(int error) && {
        systemError_ = error;
        return std::move(*this);
    }

    bool isOk() const { return code_ == Code::ok; }
    explicit operator bool() const { return isOk(); }
    Code code() const { return code_; }
    // The same failure (its code and the system's error number) with `note` after its
    // message: what the failure means to the caller, such as what it left as it was.
    Status annotated(std::string_view note) const& {
        Status told = *this;
        told.message_ += note;
        return told;
    }
    Status annotated(std::string_view note) && {
        message_ += note;
        return std::move(*this);
    }
    const std::string& message() const { return message_; }
    // The system's error number, 0 when the failure did not come from the system.
    int systemError() const { return systemError_; }
    // Marks a Status dropped on purpose, where another failure is the one reported or the
    // step is a best-effort clean-up; the comment at the call says which.
    void ignoreFailure() const {}

  private:
    Status(Code c, std::string m) : code_(c), message_(std::move(m)) {}
    Code code_ = Code::ok;
    std::string message_;
    int systemError_ = 0;
};

// The failure of a run the system gave no more memory: a Status like any other, so that
// the run ends through its clean-up with nothing written.
inline Status outOfMemory() {
    return Status::ioError(
        "out of memory: the system gave tolmir no more memory (close other programs, or "
        "raise the limit on its memory, and run it again)");
}

}  // namespace tolmir
