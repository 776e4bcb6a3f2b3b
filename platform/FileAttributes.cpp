#include "FileAttributes.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <sys/xattr.h>

namespace Quillet {

namespace {

// The access ACL is an extended attribute of its own name; a new file may inherit one
// from its folder's default ACL that the old file did not have.
constexpr const char* AccessAclName = "system.posix_acl_access";

bool NotPermitted(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
}

// The names of fd's extended attributes; none where the file system keeps none.
std::vector<std::string> AttributeNames(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) return {};
        if (size < 0) throw errno;
        std::vector<char> list(static_cast<size_t>(size));
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue; // grew in between
        if (got < 0) throw errno;
        std::vector<std::string> names;
        for (size_t i = 0; i < static_cast<size_t>(got);) {
            names.emplace_back(list.data() + i);
            i += names.back().size() + 1;
        }
        return names;
    }
}

// False when the attribute cannot be read or set by this user.
bool CopyAttribute(int from, int to, const std::string& name) {
    std::vector<char> value;
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) return true; // gone in between
            if (NotPermitted(errno)) return false;
            throw errno;
        }
        value.resize(static_cast<size_t>(size));
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) {
            if (NotPermitted(errno)) return false;
            throw errno;
        }
        value.resize(static_cast<size_t>(got));
        break;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) return true;
    if (NotPermitted(errno)) return false;
    throw errno;
}

} // namespace

bool CopyFileAttributes(int from, const struct stat& fromInfo, int to) {
    // Owner first: a change of owner clears set-id bits and capabilities set before it.
    if (fromInfo.st_uid != ::geteuid() || fromInfo.st_gid != ::getegid()) {
        if (::fchown(to, fromInfo.st_uid, fromInfo.st_gid) != 0) {
            if (errno == EPERM) return false;
            throw errno;
        }
    }
    bool hasAccessAcl = false;
    for (const std::string& name : AttributeNames(from)) {
        hasAccessAcl = hasAccessAcl || name == AccessAclName;
        if (!CopyAttribute(from, to, name)) return false;
    }
    if (!hasAccessAcl && ::fremovexattr(to, AccessAclName) != 0 && errno != ENODATA &&
        !NotPermitted(errno))
        throw errno;
    // Last, so that the bits are exactly the old file's; with an ACL they are its mask.
    if (::fchmod(to, fromInfo.st_mode & 07777) != 0) throw errno;
    return true;
}

} // namespace Quillet
