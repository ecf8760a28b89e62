// Shared programs: one linked program per distinct pair of final shader texts (the strings handed
// to GL, after every rewrite the player applies), compiled once and held by every effect, pass or
// renderer that uses it. Each acquisition is one hold; the program is deleted when its last hold
// is released, exactly once.
//
// Uniform values are state of the GL program, so sharers would see each other's values. Each hold
// therefore has its own user id, and claimProgram(program, user) before a draw makes the
// program's values this user's: when another user wrote them last, theirs are read back and kept,
// and this user's own (the link-time values on its first draw) are put back. Every sharer draws
// with exactly the values a program of its own would hold. A cache of uploaded values that skips
// "unchanged" writes must be keyed by user, never by program alone.
//
// Does not: cache failures (a text that does not build is compiled again by its next user, and
// prints its messages again), or restore values of the types the player never writes (integer and
// unsigned vectors, matrices).
#pragma once

#include <cstdint>
#include <string>

#include "gpu/gl_api.h"
#include "gpu/shader.h"

namespace velmora {

// The program of these texts: the one already built for another holder, else linkProgram's
// (its messages under `label`, naming `files`, on failure). On success `user` is this hold's id;
// on failure the result is 0 and `user` 0.
GLuint acquireProgram(const std::string& vertexSource, const std::string& fragmentSource,
                      const std::string& label, uint32_t& user,
                      const ShaderFiles& files = ShaderFiles());

// Makes the program's uniform values those of `user` before it draws or writes any. The program
// binding is left as it was. Nothing for program 0 or user 0, and nothing (no GL call) when the
// user was the last to draw with it.
void claimProgram(GLuint program, uint32_t user);

// Ends the hold: forgets the user's values and deletes the program with its uniform-cache entry
// when no hold is left. Zeroes both fields; a 0 user (no hold) only zeroes them.
void releaseSharedProgram(GLuint& program, uint32_t& user);

// How many holds the program has; 0 for a program that is not shared here.
int32_t programHolds(GLuint program);

} // namespace velmora
