/* Preloaded into a program under test: the simulator's private start-up
 * folder (a folder named vord-ngspice-...) fails as VORD_TEST_STARTUP_FAULT
 * says, so a test can see what the program does when the system refuses:
 *   spiceinit-open   its .spiceinit cannot be made (EACCES);
 *   spiceinit-write  its .spiceinit is made but cannot be written (ENOSPC);
 *   chdir            the folder cannot be entered (EACCES);
 *   fchdir           the working folder cannot be gone back to (EIO).
 * Every other call goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int fault_is(const char* name) {
  const char* fault = getenv("VORD_TEST_STARTUP_FAULT");
  return fault != NULL && strcmp(fault, name) == 0;
}

static int in_private_folder(const char* path) {
  return path != NULL && strstr(path, "/vord-ngspice-") != NULL;
}

static int is_spiceinit(const char* path) {
  static const char tail[] = "/.spiceinit";
  if (!in_private_folder(path)) return 0;
  const size_t length = strlen(path);
  return length >= sizeof tail - 1 && strcmp(path + length - (sizeof tail - 1), tail) == 0;
}

/* The descriptor of the private .spiceinit while it is open, for
 * spiceinit-write. */
static int spiceinit_fd = -1;

static int open_as(const char* symbol, const char* path, int flags, mode_t mode) {
  if (fault_is("spiceinit-open") && is_spiceinit(path)) {
    errno = EACCES;
    return -1;
  }
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  const int fd = real(path, flags, mode);
  if (fd >= 0 && fault_is("spiceinit-write") && is_spiceinit(path)) spiceinit_fd = fd;
  return fd;
}

static mode_t mode_of(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                   : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return open_as("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return open_as("open64", path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (fd >= 0 && fd == spiceinit_fd) {
    errno = ENOSPC;
    return -1;
  }
  ssize_t (*real)(int, const void*, size_t) =
      (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, data, size);
}

int close(int fd) {
  if (fd == spiceinit_fd) spiceinit_fd = -1;
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}

int chdir(const char* path) {
  if (fault_is("chdir") && in_private_folder(path)) {
    errno = EACCES;
    return -1;
  }
  int (*real)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "chdir");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(path);
}

int fchdir(int fd) {
  if (fault_is("fchdir")) {
    errno = EIO;
    return -1;
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fchdir");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}
