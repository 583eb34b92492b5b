// Builds a SQLite database file from SQL text files, run in the order given, in one
// transaction. The output is written beside the target and renamed into place, so a
// failed build never leaves a half-filled database behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: vesk-dbbuild OUTPUT.db FILE.sql...\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::filesystem::path temporary = output.string() + ".building";
    std::filesystem::create_directories(output.parent_path());
    std::filesystem::remove(temporary);

    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) {
        std::cerr << temporary << ": " << sqlite3_errmsg(db) << '\n';
        return 1;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    for (int i = 2; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::cerr << argv[i] << ": cannot be read\n";
            sqlite3_close(db);
            std::filesystem::remove(temporary);
            return 1;
        }
        std::stringstream text;
        text << file.rdbuf();
        char* pszError = nullptr;
        if (sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &pszError) != SQLITE_OK) {
            std::cerr << argv[i] << ": " << (pszError ? pszError : "error") << '\n';
            sqlite3_free(pszError);
            sqlite3_close(db);
            std::filesystem::remove(temporary);
            return 1;
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::cerr << output << ": " << sqlite3_errmsg(db) << '\n';
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    std::filesystem::rename(temporary, output);
    return 0;
}
