#pragma once
// What a file carries besides its bytes: owner, group, permission bits, the access control
// list and the other extended attributes. A save that puts a new file in place of the old
// one gives it all of these, or must not put it in place.

#include <sys/stat.h>

namespace Quillet {

// Gives the file `to` the owner, group, permission bits, ACL and extended attributes of
// `from` (described by fromInfo). Returns false when one of them cannot be given (another
// user's file edited by an ordinary user, an attribute only the system may set); what was
// given stays. Other failures are thrown as errno.
bool CopyFileAttributes(int from, const struct stat& fromInfo, int to);

} // namespace Quillet
