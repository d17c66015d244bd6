// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of the instrument is machine-wide: another process sees it, and
// while it is held nobody else can release it or drive the outputs.
#include <fcntl.h>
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

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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

// The record is read again only after it changed, but every change is seen
// at the next question, however it is made: rewritten in place to the same
// size (within one tick of the file system's clock, so its times and size
// tell nothing), truncated and rewritten, replaced by a rename, removed, or
// its lock file replaced by something that is not ours.
TEST_F(OwnerTest, EveryChangeOfTheRecordIsSeenAtTheNextQuestion) {
    namespace fs = std::filesystem;
    const std::string path = ownerFile();
    const std::string parent = std::to_string(getppid());
    // What another program's record looks like when it has the same size as ours.
    auto otherOfSize = [&](std::size_t size) {
        const std::string head = parent + " 0\n";
        return head + std::string(size - head.size() - 1, 'O') + "\n";
    };
    auto inPlace = [&](const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size()));
        ::close(fd);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& ours)> change;  // given our record's bytes
        bool owned;  // another program holds the instrument afterwards
    };
    const Case cases[] = {
        {"rewritten in place, same size",
         [&](const std::string& ours) { inPlace(otherOfSize(ours.size())); }, true},
        {"truncated and rewritten",
         [&](const std::string&) { writeOwnerRecord(parent + " 0\nOther\n"); }, true},
        {"replaced by a rename",
         [&](const std::string&) {
             std::ofstream(path + ".new", std::ios::binary) << parent << " 0\nOther\n";
             fs::rename(path + ".new", path);
         },
         true},
        {"emptied", [&](const std::string&) { writeOwnerRecord(""); }, false},
        {"removed", [&](const std::string&) { fs::remove(path); }, false},
        {"lock file replaced by a link",
         [&](const std::string&) {
             fs::remove(path + ".lock");
             fs::create_symlink(dir_ / "elsewhere", path + ".lock");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOwnerRecord("");
        fs::remove(path + ".lock");
        nivral::OwnerRecord record(path);
        ASSERT_EQ(record.claim("Velmor"), "Velmor");
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(record.mayControl());
        ASSERT_EQ(record.ownerText(), "Velmor");
        c.change(slurp(path));
        EXPECT_EQ(record.mayControl(), !c.owned);
        EXPECT_EQ(record.ownerText() == "Velmor", false) << record.ownerText();
        EXPECT_EQ(record.ownerText().empty(), !c.owned) << record.ownerText();
        // The other program lets go: the record is free again.
        if (c.owned) {
            writeOwnerRecord("");
            EXPECT_TRUE(record.mayControl());
            EXPECT_EQ(record.ownerText(), "");
        }
    }
}

// An owner that ends without releasing frees the instrument at once, though
// the record it leaves stays as it was.
TEST_F(OwnerTest, AnOwnerThatEndsIsGoneAtTheNextQuestion) {
    const std::string path = ownerFile();
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        nivral::OwnerRecord mine(path);
        const bool ok = mine.claim("Other") == "Other";
        char c = ok ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(finish[0], &c, 1);
        _exit(0);  // without releasing
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    nivral::OwnerRecord record(path);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(record.mayControl());
        EXPECT_EQ(record.ownerText(), "Other");
    }
    const std::string left = slurp(path);
    ASSERT_EQ(::write(finish[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(slurp(path), left);
    EXPECT_TRUE(record.mayControl());
    EXPECT_EQ(record.ownerText(), "");
    EXPECT_EQ(record.claim("Velmor"), "Velmor");
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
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
