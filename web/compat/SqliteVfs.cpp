// SQLite's file system for the browser build. The page's files live in Emscripten's in-memory file
// system, where file locks always succeed and a shared mapping of a file is a private copy. SQLite's
// own Unix layer relies on both: the write-ahead log's index lives in a shared mapping that every
// connection must see the same, and its locks (and the database file's) keep a writer, the readers
// and the last close apart. The service opens several connections on as many threads, so this layer
// keeps both in the process instead: the index in memory all threads share, the locks in a table
// under a mutex, with the same rules as SQLite's Unix layer applies between its connections. Reading
// and writing the files themselves goes to the Unix layer unchanged.

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "web/compat/SqliteVfs.h"

namespace {

constexpr int kShmSlots = SQLITE_SHM_NLOCK;

/// One database's shared state: the write-ahead index and who holds which lock.
struct Shared {
    // The wal-index pages; each stays where it is once made.
    std::vector<std::unique_ptr<char[]>> regions;
    int shmUsers = 0;
    int shmShared[kShmSlots] = {};
    bool shmExclusive[kShmSlots] = {};
    // The database file's lock: how many hold SHARED or more, and who holds more than SHARED.
    int sharedHolders = 0;
    const void* reserved = nullptr;  // RESERVED or PENDING or EXCLUSIVE
    int reservedLevel = SQLITE_LOCK_NONE;
};

std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, Shared>& Table() {
    static std::map<std::string, Shared> t;
    return t;
}

sqlite3_vfs* Posix() {
    static sqlite3_vfs* posix = sqlite3_vfs_find("unix");
    return posix;
}

struct alignas(8) File {
    sqlite3_file base;
    sqlite3_io_methods methods;
    std::string* path;  // the main database's name (its wal-index and locks are kept under it)
    int level;          // this connection's lock on the database file
    bool shmMapped;
    uint16_t shmSharedMask;
    uint16_t shmExclusiveMask;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

// The calls that reach the file itself go to the Unix layer.
int Close(sqlite3_file* f) {
    File* file = Of(f);
    int rc = file->real()->pMethods ? file->real()->pMethods->xClose(file->real()) : SQLITE_OK;
    delete file->path;
    file->path = nullptr;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return Of(f)->real()->pMethods->xRead(Of(f)->real(), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    return Of(f)->real()->pMethods->xWrite(Of(f)->real(), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xSectorSize(Of(f)->real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
}

// The database file's lock, between the connections of this process: SHARED while no one holds
// PENDING or more; RESERVED for one at a time; EXCLUSIVE once no one else holds SHARED (PENDING
// meanwhile keeps new readers out).
int Lock(sqlite3_file* f, int level) {
    File* file = Of(f);
    if (file->level >= level) {
        return SQLITE_OK;
    }
    std::lock_guard lock(TableMutex());
    Shared& s = Table()[*file->path];
    const bool othersAbove = s.reserved != nullptr && s.reserved != file;
    if (level == SQLITE_LOCK_SHARED) {
        if (othersAbove && s.reservedLevel >= SQLITE_LOCK_PENDING) {
            return SQLITE_BUSY;
        }
        ++s.sharedHolders;
        file->level = SQLITE_LOCK_SHARED;
        return SQLITE_OK;
    }
    if (othersAbove) {
        return SQLITE_BUSY;
    }
    if (level == SQLITE_LOCK_RESERVED) {
        s.reserved = file;
        s.reservedLevel = SQLITE_LOCK_RESERVED;
        file->level = SQLITE_LOCK_RESERVED;
        return SQLITE_OK;
    }
    // EXCLUSIVE (SQLite asks for it through PENDING): this connection is the only reader left.
    s.reserved = file;
    if (s.sharedHolders > 1) {
        s.reservedLevel = SQLITE_LOCK_PENDING;
        file->level = SQLITE_LOCK_PENDING;
        return SQLITE_BUSY;
    }
    s.reservedLevel = SQLITE_LOCK_EXCLUSIVE;
    file->level = SQLITE_LOCK_EXCLUSIVE;
    return SQLITE_OK;
}

int Unlock(sqlite3_file* f, int level) {
    File* file = Of(f);
    if (file->level <= level) {
        return SQLITE_OK;
    }
    std::lock_guard lock(TableMutex());
    Shared& s = Table()[*file->path];
    if (file->level > SQLITE_LOCK_SHARED && s.reserved == file) {
        s.reserved = nullptr;
        s.reservedLevel = SQLITE_LOCK_NONE;
    }
    if (level == SQLITE_LOCK_NONE && file->level >= SQLITE_LOCK_SHARED) {
        --s.sharedHolders;
    }
    file->level = level;
    return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file* f, int* out) {
    File* file = Of(f);
    std::lock_guard lock(TableMutex());
    Shared& s = Table()[*file->path];
    *out = s.reserved != nullptr && s.reserved != file;
    return SQLITE_OK;
}

// The write-ahead index, in memory every thread sees.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    File* file = Of(f);
    std::lock_guard lock(TableMutex());
    Shared& s = Table()[*file->path];
    if (!file->shmMapped) {
        file->shmMapped = true;
        ++s.shmUsers;
    }
    *out = nullptr;
    if (static_cast<size_t>(region) >= s.regions.size()) {
        if (!extend) {
            return SQLITE_OK;
        }
        while (s.regions.size() <= static_cast<size_t>(region)) {
            auto page = std::make_unique<char[]>(static_cast<size_t>(size));
            std::memset(page.get(), 0, static_cast<size_t>(size));
            s.regions.push_back(std::move(page));
        }
    }
    *out = s.regions[static_cast<size_t>(region)].get();
    return SQLITE_OK;
}

int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    File* file = Of(f);
    std::lock_guard lock(TableMutex());
    Shared& s = Table()[*file->path];
    const uint16_t mask = static_cast<uint16_t>(((1u << (offset + n)) - 1) & ~((1u << offset) - 1));
    if (flags & SQLITE_SHM_UNLOCK) {
        for (int i = offset; i < offset + n; ++i) {
            const uint16_t bit = static_cast<uint16_t>(1u << i);
            if (file->shmSharedMask & bit) {
                --s.shmShared[i];
            }
            if (file->shmExclusiveMask & bit) {
                s.shmExclusive[i] = false;
            }
        }
        file->shmSharedMask &= static_cast<uint16_t>(~mask);
        file->shmExclusiveMask &= static_cast<uint16_t>(~mask);
        return SQLITE_OK;
    }
    if (flags & SQLITE_SHM_SHARED) {
        // One slot at a time: free unless another holds it exclusively.
        if ((file->shmSharedMask & mask) != 0) {
            return SQLITE_OK;
        }
        if (s.shmExclusive[offset]) {
            return SQLITE_BUSY;
        }
        ++s.shmShared[offset];
        file->shmSharedMask |= mask;
        return SQLITE_OK;
    }
    // Exclusive: no one else may hold any of the slots in any way.
    for (int i = offset; i < offset + n; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << i);
        const int othersShared = s.shmShared[i] - ((file->shmSharedMask & bit) ? 1 : 0);
        if (othersShared > 0 || (s.shmExclusive[i] && !(file->shmExclusiveMask & bit))) {
            return SQLITE_BUSY;
        }
    }
    for (int i = offset; i < offset + n; ++i) {
        s.shmExclusive[i] = true;
    }
    file->shmExclusiveMask |= mask;
    return SQLITE_OK;
}

void ShmBarrier(sqlite3_file*) {
    std::lock_guard lock(TableMutex());
}

int ShmUnmap(sqlite3_file* f, int) {
    File* file = Of(f);
    std::lock_guard lock(TableMutex());
    Shared& s = Table()[*file->path];
    for (int i = 0; i < kShmSlots; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << i);
        if (file->shmSharedMask & bit) {
            --s.shmShared[i];
        }
        if (file->shmExclusiveMask & bit) {
            s.shmExclusive[i] = false;
        }
    }
    file->shmSharedMask = 0;
    file->shmExclusiveMask = 0;
    if (file->shmMapped) {
        file->shmMapped = false;
        if (--s.shmUsers == 0) {
            // The last connection gone: the next one rebuilds the index from the log.
            s.regions.clear();
        }
    }
    return SQLITE_OK;
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    std::memset(file, 0, sizeof(File));
    sqlite3_vfs* posix = static_cast<sqlite3_vfs*>(vfs->pAppData);
    int rc = posix->xOpen(posix, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        file->base.pMethods = nullptr;
        return rc;
    }
    // The log and the journal take the main database's lock table; SQLite locks only the main file.
    file->path = new std::string(name ? name : "");
    file->level = SQLITE_LOCK_NONE;
    const sqlite3_io_methods* real = file->real()->pMethods;
    file->methods = *real;
    file->methods.xClose = Close;
    file->methods.xRead = Read;
    file->methods.xWrite = Write;
    file->methods.xTruncate = Truncate;
    file->methods.xSync = Sync;
    file->methods.xFileSize = FileSize;
    file->methods.xLock = Lock;
    file->methods.xUnlock = Unlock;
    file->methods.xCheckReservedLock = CheckReservedLock;
    file->methods.xFileControl = FileControl;
    file->methods.xSectorSize = SectorSize;
    file->methods.xDeviceCharacteristics = DeviceCharacteristics;
    if (real->iVersion >= 2) {
        file->methods.xShmMap = ShmMap;
        file->methods.xShmLock = ShmLock;
        file->methods.xShmBarrier = ShmBarrier;
        file->methods.xShmUnmap = ShmUnmap;
    }
    if (real->iVersion >= 3) {
        // Memory-mapped reads would see a private copy too: SQLite falls back to reads without them.
        file->methods.xFetch = nullptr;
        file->methods.xUnfetch = nullptr;
        file->methods.iVersion = 2;
    }
    file->base.pMethods = &file->methods;
    return SQLITE_OK;
}

}  // namespace

bool InstallBrowserSqliteVfs() {
    sqlite3_vfs* posix = Posix();
    if (!posix) {
        return false;
    }
    static sqlite3_vfs vfs = *posix;
    vfs.zName = "bungeo-web";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + posix->szOsFile;
    vfs.pAppData = posix;
    vfs.xOpen = Open;
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}
