/* Preloaded into a program under test: the user's password entry names the
 * folder in VORD_TEST_PASSWORD_HOME as its home, so a test can plant files
 * in "the home folder of the password entry" without touching the real one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

static void with_home(struct passwd* entry) {
  const char* home = getenv("VORD_TEST_PASSWORD_HOME");
  if (entry != NULL && home != NULL) entry->pw_dir = (char*)home;
}

struct passwd* getpwuid(uid_t uid) {
  struct passwd* (*real)(uid_t) = (struct passwd * (*)(uid_t)) dlsym(RTLD_NEXT, "getpwuid");
  struct passwd* entry = real != NULL ? real(uid) : NULL;
  with_home(entry);
  return entry;
}

int getpwuid_r(uid_t uid, struct passwd* entry, char* buffer, size_t size, struct passwd** result) {
  int (*real)(uid_t, struct passwd*, char*, size_t, struct passwd**) = (int (*)(
      uid_t, struct passwd*, char*, size_t, struct passwd**))dlsym(RTLD_NEXT, "getpwuid_r");
  if (real == NULL) return ENOSYS;
  const int code = real(uid, entry, buffer, size, result);
  if (code == 0 && result != NULL) with_home(*result);
  return code;
}
