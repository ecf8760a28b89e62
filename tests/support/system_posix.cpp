/*
 * Implements the test system helpers with POSIX calls; each file maker reports success as a zero
 * return from its call.
 */
#include "support/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace velmora::test {

void setEnvironment(const std::string& name, const std::string& value) {
    // The final 1 overwrites a value that is already set.
    setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
    unsetenv(name.c_str());
}

bool makeFifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

bool makeSymlink(const std::string& target, const std::string& path) {
    return symlink(target.c_str(), path.c_str()) == 0;
}

long processId() {
    return static_cast<long>(getpid());
}

} // namespace velmora::test
