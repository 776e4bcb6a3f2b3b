/* The limit for a safe save: each FILE is read whole, written to a temporary file in its
 * folder, flushed with fsync, renamed over the original, and the folder flushed.
 * Usage: durable-copy FILE... */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int copy_one(const char *name) {
    int in = open(name, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0) return -1;
    char *bytes = malloc(info.st_size ? (size_t)info.st_size : 1);
    ssize_t got = 0, n;
    while (got < info.st_size && (n = read(in, bytes + got, info.st_size - got)) > 0) got += n;
    close(in);
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.copy-XXXXXX", name);
    int out = mkstemp(temp);
    if (out < 0) return -1;
    ssize_t put = 0;
    while (put < got && (n = write(out, bytes + put, got - put)) > 0) put += n;
    free(bytes);
    if (put != got || fsync(out) != 0 || close(out) != 0 || rename(temp, name) != 0) return -1;
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", name);
    int dir = open(dirname(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) return -1;
    return close(dir);
}

int main(int argc, char **argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i)
        if (copy_one(argv[i]) != 0) {
            perror(argv[i]);
            status = 1;
        }
    return status;
}
