// A folder whose files stop answering, as a network mount does when its
// server goes away: a read-only FUSE view of a backing folder in which,
// while a control file exists, every open() and read() of a file waits
// until the control file is removed. Listing the folder and the files'
// attributes keep answering. While a second control file, the first's name
// with "-folder" added, exists, the attributes (stat) and the listing of the
// folder it names (a path in the mount, "/" for the mount itself) wait until
// it is removed. While a third, the first's name with "-names" added,
// exists, the attributes of every name in the folder it names wait (the
// folder's own do not); while a fourth ("-statfs") exists, a look at the
// file system (statfs) waits. While a fifth ("-untold") exists, listings
// tell no kinds of names, as some network file systems' do. Each wait that
// begins is told on standard output ("stalled open <path>", "stalled read
// <path>", "stalled getattr <path>", "stalled readdir <path>", "stalled
// statfs <path>"), so that a test can wait for it rather than for a clock.
//
//   stalling_folder <backing folder> <mount point> <control file>
//
// Runs in the foreground until it is unmounted or ended by a signal.
#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string backing;
std::string control;
std::string folderControl;
std::string namesControl;
std::string statfsControl;
std::string untoldControl;
std::mutex outputLock;

std::string real(const char *path)
{
    return backing + path;
}

void waitWhile(const std::string &file, const char *what, const char *path)
{
    if (::access(file.c_str(), F_OK) != 0)
        return;
    {
        std::lock_guard lock(outputLock);
        std::printf("stalled %s %s\n", what, path);
        std::fflush(stdout);
    }
    while (::access(file.c_str(), F_OK) == 0)
        ::usleep(20000);
}

void waitWhileStalled(const char *what, const char *path)
{
    waitWhile(control, what, path);
}

// The path a control file names; empty when there is none.
std::string namedIn(const std::string &file)
{
    FILE *named = std::fopen(file.c_str(), "r");
    if (!named)
        return {};
    char buffer[4096] = {};
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, named);
    std::fclose(named);
    std::string folder(buffer, length);
    while (!folder.empty() && folder.back() == '\n')
        folder.pop_back();
    return folder;
}

// Waits while the folder control file names `path`.
void waitWhileFolderStalled(const char *what, const char *path)
{
    if (const std::string folder = namedIn(folderControl); !folder.empty() && folder == path)
        waitWhile(folderControl, what, path);
}

// Waits while the names control file names the folder that holds `path`.
void waitWhileNameStalled(const char *path)
{
    const std::string folder = namedIn(namesControl);
    if (folder.empty())
        return;
    const std::string name(path);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos || name.size() == 1)
        return;
    const std::string parent = slash == 0 ? std::string("/") : name.substr(0, slash);
    if (parent == folder)
        waitWhile(namesControl, "getattr", path);
}

int getattrOf(const char *path, struct stat *st, struct fuse_file_info *)
{
    waitWhileFolderStalled("getattr", path);
    waitWhileNameStalled(path);
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : -errno;
}

int listFolder(const char *path, void *buf, fuse_fill_dir_t fill, off_t, struct fuse_file_info *, enum fuse_readdir_flags)
{
    waitWhileFolderStalled("readdir", path);
    const bool untold = ::access(untoldControl.c_str(), F_OK) == 0;
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = untold ? 0 : mode_t(entry->d_type) << 12;
        if (fill(buf, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(dir);
    return 0;
}

int openFile(const char *path, struct fuse_file_info *fi)
{
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    waitWhileStalled("open", path);
    const int fd = ::open(real(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    // Every open reads the backing file again: no page cache is kept
    // between opens, so a read after a change reaches this program.
    fi->keep_cache = 0;
    return 0;
}

int readFile(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    waitWhileStalled("read", path);
    const ssize_t n = ::pread(int(fi->fh), buf, size, offset);
    return n < 0 ? -errno : int(n);
}

int statfsOf(const char *path, struct statvfs *fs)
{
    waitWhile(statfsControl, "statfs", path);
    return ::statvfs(backing.c_str(), fs) == 0 ? 0 : -errno;
}

int releaseFile(const char *, struct fuse_file_info *fi)
{
    ::close(int(fi->fh));
    return 0;
}

void *startFolder(struct fuse_conn_info *, struct fuse_config *config)
{
    // Attributes and names are asked for every time: a change made in the
    // backing folder is seen at once.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <backing folder> <mount point> <control file>\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    control = argv[3];
    folderControl = control + "-folder";
    namesControl = control + "-names";
    statfsControl = control + "-statfs";
    untoldControl = control + "-untold";
    static fuse_operations operations{};
    operations.getattr = getattrOf;
    operations.readdir = listFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.release = releaseFile;
    operations.statfs = statfsOf;
    operations.init = startFolder;
    char name[] = "stalling_folder";
    char foreground[] = "-f";
    char options[] = "-oro,fsname=stalling_folder,default_permissions";
    char *args[] = {name, argv[2], foreground, options, nullptr};
    return fuse_main(4, args, &operations, nullptr);
}
