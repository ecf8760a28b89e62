/*
 * Implements the test system helpers with the C runtime's _putenv_s and _getpid; both file makers
 * ignore their arguments and return false.
 */
#include "support/system.h"

#include <process.h>

#include <cstdlib>

namespace velmora::test {

void setEnvironment(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
    // An empty value removes the variable.
    _putenv_s(name.c_str(), "");
}

bool makeFifo(const std::string&) {
    return false;
}

bool makeSymlink(const std::string&, const std::string&) {
    return false;
}

long processId() {
    return static_cast<long>(_getpid());
}

} // namespace velmora::test
