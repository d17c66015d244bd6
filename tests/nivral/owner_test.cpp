// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of the instrument is machine-wide: another process sees it, and
// while it is held nobody else can release it or drive the outputs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "../core/writerless_fifo.h"
#include "nivral_fixture.h"
#include "owner_record.h"

namespace velmor::test {
namespace {

// Runs the probe program with `commands`; returns what it printed.
std::string probe(const std::string& commands) {
    const std::string line =
        std::string(NIVRAL_OWNER_PROBE) + " " + builtLibrary() + " " + commands;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "exit failed\n";
    return out;
}

using OwnerTest = NivralTest;

TEST_F(OwnerTest, SecondProcessSeesOwnerAndCannotReleaseOrDriveOutputs) {
    DriverLibrary& d = load();
    EXPECT_EQ(probe("owner"), "owner=\n");
    d.setDriverText(2, "Velmor");

    EXPECT_EQ(probe("owner release owner dac=2.5 readdac valves=3 readvalves fullscale=1 "
                    "claim=Other owner"),
              "owner=Velmor\nowner=Velmor\ndac=0\nvalves=0\nowner=Velmor\n");
    EXPECT_EQ(d.getDriverText(2, 0.0), "Velmor");

    // Once the owner lets go, the other program takes the instrument and
    // keeps it only while it runs.
    d.setDriverText(2, "");
    EXPECT_EQ(probe("claim=Other owner dac=2.5 readdac"), "owner=Other\ndac=2.5\n");
    EXPECT_EQ(d.getDriverText(2, 0.0), "");  // the probe has ended
}

TEST_F(OwnerTest, DeadOwnerCountsAsNoOwner) {
    DriverLibrary& d = load();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child is another process: it claims and ends without releasing.
        d.setDriverText(2, "Crashed");
        _exit(d.getDriverText(2, 0.0) == "Crashed" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(d.getDriverText(2, 0.0), "");
    d.writeModuleValue(27, 1.0);
    EXPECT_EQ(d.readModuleValue(27), 1.0);
    EXPECT_EQ(d.setDriverText(2, "Velmor"), "Velmor");
    EXPECT_EQ(d.getDriverText(2, 0.0), "Velmor");
}

// Records written by hand: a live owner (our parent process), the same
// process id with another start time (the id was reused), damaged records.
TEST_F(OwnerTest, OwnerRecordStates) {
    struct Case {
        const char* name;
        std::string record;
        bool owned;  // another program holds the instrument
    };
    const std::string parent = std::to_string(getppid());
    const Case cases[] = {
        {"live", parent + " 0\nOther\n", true},
        {"pid_reused", parent + " 1\nOther\n", false},
        {"empty", "", false},
        {"garbage", "not a record", false},
        {"no_text", parent + " 0\n\n", false},
        {"own", std::to_string(getpid()) + " 0\nVelmor\n", false},
    };
    DriverLibrary& d = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.setModuleParameter(46, 5.0);
        d.writeModuleValue(27, 1.0);
        d.writeModuleByte(25, 0);
        writeOwnerRecord(c.record);

        d.setModuleParameter(46, 0.5);
        d.writeModuleValue(27, 4.0);
        d.writeModuleByte(25, 6);
        d.setDriverText(2, "");
        if (c.owned) {
            EXPECT_EQ(d.getDriverText(2, 0.0), "Other");
            EXPECT_EQ(d.readModuleValue(27), 1.0);  // neither parameter nor value taken
            EXPECT_EQ(d.readModuleValue(25), 0.0);
            EXPECT_EQ(d.setDriverText(2, "Velmor"), "Other");
            EXPECT_EQ(d.getDriverText(2, 0.0), "Other");
        } else {
            EXPECT_EQ(d.getDriverText(2, 0.0), "");
            EXPECT_EQ(d.readModuleValue(27), 0.0);  // 0.5 V, then off by the release
            EXPECT_EQ(d.readModuleValue(25), 6.0);
            EXPECT_EQ(d.setDriverText(2, "Velmor"), "Velmor");
            EXPECT_EQ(d.getDriverText(2, 0.0), "Velmor");
        }
        writeOwnerRecord("");
    }
}

TEST_F(OwnerTest, OwnerFileFromNivralIniWhenEnvironmentIsSilent) {
    unsetenv("NIVRAL_OWNER_FILE");
    const std::string file = (dir_ / "sub" / "record").string();
    writeIni("[owner]\nfile=" + file + "\r\n");
    DriverLibrary& d = load();
    d.setDriverText(2, "Velmor");
    std::ifstream in(file);
    std::string pid, text;
    in >> pid >> pid >> text;  // "<pid> <start>\n<text>"
    EXPECT_EQ(text, "Velmor");
    EXPECT_EQ(probe("owner"), "owner=Velmor\n");
}

TEST_F(OwnerTest, DefaultPlaceIsRuntimeDirectoryElseCacheDirectory) {
    unsetenv("NIVRAL_OWNER_FILE");
    struct Case {
        const char* name;
        const char* runtime;  // relative to the test directory; nullptr = unset
        const char* cache;
        const char* home;
        const char* record;
    };
    const Case cases[] = {
        {"runtime", "run", "cache", "home", "run/nivral-owner"},
        {"cache", nullptr, "cache", "home", "cache/nivral/owner"},
        {"runtime_missing", "gone", "cache", "home", "cache/nivral/owner"},
        {"home", nullptr, nullptr, "home", "home/.cache/nivral/owner"},
    };
    std::filesystem::create_directory(dir_ / "run");
    const char* saved[] = {getenv("XDG_RUNTIME_DIR"), getenv("XDG_CACHE_HOME"), getenv("HOME")};
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                saved[2] ? saved[2] : ""};
    auto put = [this](const char* var, const char* sub) {
        if (sub)
            setenv(var, (dir_ / sub).c_str(), 1);
        else
            unsetenv(var);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("XDG_RUNTIME_DIR", c.runtime);
        put("XDG_CACHE_HOME", c.cache);
        put("HOME", c.home);
        DriverLibrary& d = load();
        d.setDriverText(2, "Velmor");
        EXPECT_TRUE(std::filesystem::exists(dir_ / c.record));
        d.setDriverText(2, "");
        driver_.reset();
    }
    const char* vars[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(vars[i], keep[i].c_str(), 1);
        else
            unsetenv(vars[i]);
    }
}

TEST_F(OwnerTest, UnopenableRecordKeepsOwnerInThisProcess) {
    writeIni("");
    // A record "inside" a regular file cannot be created, not even by root.
    setenv("NIVRAL_OWNER_FILE", (dir_ / "nivral.ini" / "owner").c_str(), 1);
    DriverLibrary& d = load();
    EXPECT_EQ(d.getDriverText(2, 0.0), "");
    EXPECT_EQ(d.setDriverText(2, "Velmor"), "Velmor");
    EXPECT_EQ(d.getDriverText(2, 0.0), "Velmor");
    d.writeModuleValue(27, 1.0);
    EXPECT_EQ(d.readModuleValue(27), 1.0);
    EXPECT_EQ(d.setDriverText(2, ""), "");
    EXPECT_EQ(d.getDriverText(2, 0.0), "");
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A record place that is not an ordinary file of this user holding an owner
// record is never written (nor waited on): the owner stays in this process.
TEST_F(OwnerTest, ARecordThatIsNotOursIsLeftAloneAndTheOwnerKeptHere) {
    namespace fs = std::filesystem;
    const fs::path victim = dir_ / "victim";
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void(const std::string&)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"symbolic link", false, [&](const std::string& p) { fs::create_symlink(victim, p); },
         "a symbolic link"},
        {"FIFO", false, [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         "not an ordinary file"},
        {"directory", false, [](const std::string& p) { fs::create_directory(p); },
         "Is a directory"},
        {"other contents", false,
         [](const std::string& p) { std::ofstream(p) << "important data\n"; },
         "holds something other than an owner record"},
        {"another user's file", true,
         [](const std::string& p) {
             std::ofstream(p) << "";
             if (::chown(p.c_str(), 65534, 65534) != 0) std::perror("chown");
         },
         "belongs to another user"},
    };
    writeIni("");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;
        std::ofstream(victim, std::ios::trunc) << "victim\n";
        const std::string record = (dir_ / ("record" + std::to_string(++n))).string();
        c.make(record);
        const std::string before = fs::is_regular_file(record) ? slurp(record) : "";
        setenv("NIVRAL_OWNER_FILE", record.c_str(), 1);
        DriverLibrary& d = load();
        EXPECT_EQ(d.setDriverText(2, "Velmor"), "Velmor");
        EXPECT_EQ(d.getDriverText(2, 0.0), "Velmor");  // kept in this process
        EXPECT_EQ(probe("owner"), "owner=\n");         // another one cannot see it
        EXPECT_EQ(d.setDriverText(2, ""), "");
        driver_.reset();
        EXPECT_EQ(slurp(victim), "victim\n");
        if (fs::is_regular_file(record)) {
            EXPECT_EQ(slurp(record), before);
        }
        nivral::OwnerRecord direct(record);
        direct.claim("Velmor");
        EXPECT_NE(direct.problem().find(c.problem), std::string::npos) << direct.problem();
    }
}

// Without a runtime directory the record lives in nivral's directory in the
// cache directory, and without that in a private directory under $TMPDIR;
// either must be this user's with mode 0700: one that anybody else could
// have made or may enter is not used, and the owner stays in this process.
TEST_F(OwnerTest, FallbackDirectoriesArePrivateAndVerified) {
    namespace fs = std::filesystem;
    const char* vars[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"};
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i)
        if (const char* v = getenv(vars[i])) saved[i] = v;
    unsetenv("XDG_RUNTIME_DIR");
    struct Place {
        const char* name;
        const char* variable;   // the other fallbacks' variables are unset
        std::string directory;  // the private directory inside the one the variable names
    };
    const Place places[] = {
        {"cache", "XDG_CACHE_HOME", "nivral"},
        {"home", "HOME", ".cache/nivral"},
        {"tmp", "TMPDIR", "nivral-" + std::to_string(::geteuid())},
    };
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void(const fs::path&)> make;  // given the private directory's path
        bool used;
    };
    const Case cases[] = {
        {"made fresh", false, [](const fs::path&) {}, true},
        {"open to others", false,
         [](const fs::path& p) {
             fs::create_directories(p);
             ::chmod(p.c_str(), 0777);
         },
         false},
        {"readable by the group", false,
         [](const fs::path& p) {
             fs::create_directories(p);
             ::chmod(p.c_str(), 0750);
         },
         false},
        {"a link to a directory", false,
         [](const fs::path& p) {
             fs::create_directories(p.string() + "-real");
             ::chmod((p.string() + "-real").c_str(), 0700);
             fs::create_symlink(p.string() + "-real", p);
         },
         false},
        {"another user's", true,
         [](const fs::path& p) {
             fs::create_directories(p);
             ::chmod(p.c_str(), 0700);
             if (::chown(p.c_str(), 65534, 65534) != 0) std::perror("chown");
         },
         false},
    };
    int n = 0;
    for (const Place& place : places) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(place.name) + ": " + c.name);
            if (c.needsRoot && ::geteuid() != 0) continue;
            for (const char* v : {"XDG_CACHE_HOME", "HOME", "TMPDIR"}) unsetenv(v);
            const fs::path base = dir_ / ("base" + std::to_string(++n));
            fs::create_directory(base);
            setenv(place.variable, base.c_str(), 1);
            const fs::path private_ = base / place.directory;
            c.make(private_);
            nivral::OwnerRecord record;
            EXPECT_EQ(record.claim("Velmor"), "Velmor");
            EXPECT_EQ(record.ownerText(), "Velmor");
            if (c.used) {
                EXPECT_EQ(record.path(), (private_ / "owner").string());
                EXPECT_EQ(fs::status(private_).permissions(), fs::perms::owner_all);
                EXPECT_NE(slurp(private_ / "owner").find("Velmor"), std::string::npos);
                EXPECT_EQ(record.problem(), "");
            } else {
                EXPECT_EQ(record.path(), "");
                EXPECT_FALSE(fs::exists(private_ / "owner"));
                EXPECT_NE(record.problem(), "");
            }
            record.release();
            EXPECT_EQ(record.ownerText(), "");
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (saved[i])
            setenv(vars[i], saved[i]->c_str(), 1);
        else
            unsetenv(vars[i]);
    }
}

// NIVRAL_INI naming a FIFO gives the built-in settings at once.
TEST_F(OwnerTest, SettingsFromAFifoAreTheDefaultsWithoutWaiting) {
    std::filesystem::remove(ini());
    WriterlessFifo fifo(ini());
    DriverLibrary& d = load();
    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_TRUE(d.isLoaded());
}

}  // namespace
}  // namespace velmor::test
