// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool recover JOURNAL OUT.vlm [--keep]: the run of a recovery journal
// left behind by a run that died before it was saved, written as the
// measuring-data file that Save would have written. The journal is removed
// once the file is written (unless --keep), as Save removes it.
#include <sys/stat.h>

#include <iostream>

#include "core/read_file.h"
#include "files/data_file.h"
#include "files/recovery_journal.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

void addRecoverCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "recover", "Write the run of a recovery journal (.vlj) as a measuring-data file");
    auto journal = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    auto keep = std::make_shared<bool>(false);
    cmd->add_option("JOURNAL", *journal, "recovery journal (recovery-<pid>.vlj)")->required();
    cmd->add_option("OUT", *output, "measuring-data file to write (.vlm)")->required();
    cmd->add_flag("--keep", *keep, "keep the journal after the file is written");
    cmd->callback([&context, journal, output, keep] {
        context.run = [journal, output, keep]() -> int {
            if (sameFile(*journal, *output)) {
                std::cerr << "velmor-tool: " << *output << ": this is the same file as " << *journal
                          << "; nothing written\n";
                return kExitFailure;
            }
            auto read = readJournal(*journal);
            if (auto* err = std::get_if<FileError>(&read)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            const RecoveredRun& run = std::get<RecoveredRun>(read);
            PointCollection points = run.points;
            if (points.size() > kPointLimit) {
                PointCollection kept;
                for (std::size_t i = 0; i < kPointLimit; ++i) kept.append(points[i]);
                points = std::move(kept);
            }
            if (auto err = writeDataFile(*output, points, run.method)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            if (run.headerLost) std::cerr << "velmor-tool: " << kHeaderLostNote << "\n";
            std::cout << *output << ": " << points.size() << " points of the run"
                      << (run.headerLost ? std::string()
                                         : " from " + run.stamps.date + " " + run.stamps.time)
                      << (run.tornTail ? " (a damaged end of the journal was left out)" : "")
                      << "\n";
            // Only a file on disk replaces the journal (not a device or a pipe).
            struct stat st {};
            if (!*keep && ::stat(output->c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ::unlink(journal->c_str());
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addRecoverCommand);

}  // namespace

}  // namespace velmor::tool
