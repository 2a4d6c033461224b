// Another program writing a catalogue through the engine alone, as a shell would: runs one script
// of statements `repeat` times, each waiting at most `busy-ms` for the file's locks. Prints "ok"
// when every run went through, "busy" when another program held the file too long, else the
// engine's message. With `hold-ms`, a transaction the script left open is held that long (after
// printing "held") and then committed.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sqlite_writer <database> <busy-ms> <script> [repeat [hold-ms]]\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, std::atoi(argv[2]));
    const int repeat = argc > 4 ? std::atoi(argv[4]) : 1;
    for (int i = 0; i < repeat; ++i) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, argv[3], nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            std::printf("%s\n", (rc & 0xff) == SQLITE_BUSY ? "busy" : error ? error : "error");
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_free(error);
            sqlite3_close(db);
            return 1;
        }
    }
    if (argc > 5) {
        std::printf("held\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[5])));
        if (!sqlite3_get_autocommit(db) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::printf("%s\n", sqlite3_errmsg(db));
            sqlite3_close(db);
            return 1;
        }
    }
    std::printf("ok\n");
    sqlite3_close(db);
    return 0;
}
