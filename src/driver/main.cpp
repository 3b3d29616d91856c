// elsa: the console program. Without arguments it asks for the input and output
// file names on the console; `elsa INPUT OUTPUT` runs the same job without prompts.
// `--vtk` also writes the model and results for the viewer next to the report;
// `--help` prints the usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/files.h"
#include "io/layout.h"
#include "run/job.h"

namespace {

// A file name answered on the console: the whole line, of any length, without
// the blanks around it.
std::string console_name(elsa::io::InUnit& keyboard) {
    if (!keyboard.next_card()) throw elsa::io::DeckEnd(keyboard.line_number());
    std::string s(keyboard.card());
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw elsa::io::CardError(keyboard.line_number(), 1, static_cast<int>(s.size()), s, "A");
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// The report's name without its extension: the stem of the viewer files. A
// dot that starts the file name (a hidden file) or lies in a folder name is
// not an extension.
std::string viewer_stem(const std::string& report) {
    const auto slash = report.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = report.find_last_of('.');
    if (dot == std::string::npos || dot <= name) return report;
    return report.substr(0, dot);
}

constexpr const char* kUsage =
    "usage: elsa [--vtk] [--reactions] [--renumber] [--overwrite] [INPUT OUTPUT]\n"
    "  Without INPUT and OUTPUT the file names are asked for on the console.\n"
    "  The input deck, card by card: docs/input.md in the source tree.\n"
    "  --vtk   also write the model and results for the ParaView viewer next to\n"
    "          the report: OUTPUT's name without its extension, followed by\n"
    "          _p<problem>_lc<load case>.vtu (or _mode<n>, _spectrum; _p<problem>.vtu\n"
    "          when the problem has no such results), and a .pvd collection listing\n"
    "          them; a forced response or step-by-step integration also writes\n"
    "          _p<problem>_history<k>.vtu for its k-th output time (at most 1000\n"
    "          files) and _p<problem>_history.pvd with the times as its steps\n"
    "          example: elsa --vtk examples/mast_earthquake.dat mast.out\n"
    "  --reactions  add to the report, after the displacements of each static\n"
    "          load case, the support reactions at every node with a held degree\n"
    "          of freedom or a boundary spring, and the sums of the applied loads\n"
    "          and of the reactions about the origin\n"
    "  --renumber  number the equations in a node order that makes the band\n"
    "          small (reverse Cuthill-McKee on the element connectivity); node\n"
    "          numbers and results stay, the band, memory and time shrink for a\n"
    "          deck whose node numbers jump across the model\n"
    "          example: elsa --renumber mesh.dat mesh.out\n"
    "  --overwrite  replace OUTPUT even when it exists and is not a report of\n"
    "          this program (a report is always replaced; the input deck and the\n"
    "          files the run writes for itself never are)\n"
    "  --help  print this text\n";

void set_name(std::array<char, 20>& slot, const std::string& name) {
    slot.fill(' ');
    std::memcpy(slot.data(), name.data(), std::min(name.size(), slot.size()));
}

int run(int argc, char** argv) {
    using namespace elsa;
    Job job;
    job.console.attach(stdout, true);
    job.console.set_name("console output");

    bool vtk = false, reactions = false, overwrite = false, renumber = false;
    std::vector<std::string> files;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--vtk")
            vtk = true;
        else if (arg == "--reactions")
            reactions = true;
        else if (arg == "--overwrite")
            overwrite = true;
        else if (arg == "--renumber")
            renumber = true;
        else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "elsa: unknown option %s\n%s", arg.c_str(), kUsage);
            return kExitFiles;
        } else
            files.push_back(arg);
    }
    if (files.size() != 0 && files.size() != 2) {
        std::fputs(kUsage, stderr);
        return kExitFiles;
    }
    // One run per working folder: the scratch files and qelout.txt of a
    // second run would mix with this one's.
    FolderLock lock;
    std::string lock_message;
    const FolderLock::Result locked = lock.acquire(".", lock_message);
    if (locked != FolderLock::Result::taken) {
        std::fprintf(stderr, "%s\n", lock_message.c_str());
        return locked == FolderLock::Result::busy ? kExitBusy : kExitDeck;
    }
    greet(job);

    std::string in_name, out_name;
    if (files.size() == 2) {
        in_name = files[0];
        out_name = files[1];
        set_name(job.infile, in_name);
        set_name(job.outfile, out_name);
    } else {
        io::InUnit keyboard(stdin, "console");
        try {
            io::write(job.console, "(/,1X,'* ENTER INPUT FILE NAME *',/)");
            job.console.flush();
            in_name = console_name(keyboard);
            io::write(job.console, "(1X,'* ENTER OUTPUT FILE NAME *',/)");
            job.console.flush();
            out_name = console_name(keyboard);
        } catch (const io::DeckEnd&) {
            job.console.flush_quietly();
            std::fprintf(stderr, "elsa: no file name given on the console\n");
            return kExitFiles;
        } catch (const io::ReadError&) {
            job.console.flush_quietly();
            std::fprintf(stderr, "elsa: the console input cannot be read\n");
            return kExitFiles;
        } catch (const io::CardError&) {
            job.console.flush_quietly();
            std::fprintf(stderr, "elsa: a file name on the console holds a control character\n");
            return kExitFiles;
        }
        set_name(job.infile, in_name);
        set_name(job.outfile, out_name);
    }
    job.console.flush();

    if (in_name.empty() || out_name.empty()) {
        std::fprintf(stderr, "elsa: the %s file name is blank\n", in_name.empty() ? "input" : "output");
        return kExitFiles;
    }
    std::FILE* in = std::fopen(in_name.c_str(), "r");
    if (!in) {
        std::fprintf(stderr, "elsa: cannot open the input file %s: %s\n", in_name.c_str(), std::strerror(errno));
        return kExitFiles;
    }
    // Nothing is opened for writing before the files of the run are known to
    // be distinct from the deck and from each other.
    const std::string refusal =
        check_run_files(in_name, out_name, run_files(".", vtk ? viewer_stem(out_name) : std::string()), overwrite);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        std::fclose(in);
        return kExitFiles;
    }
    std::FILE* out = std::fopen(out_name.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "elsa: cannot create the output file %s: %s\n", out_name.c_str(), std::strerror(errno));
        std::fclose(in);
        return kExitFiles;
    }
    if (vtk) {
        job.vtk.enable(viewer_stem(out_name));
        const FileId deck_id = file_id(in_name), report_id = file_id(out_name);
        job.vtk.guard([deck_id, report_id](const std::string& path) {
            const FileId id = file_id(path);
            return same_file(id, deck_id) || same_file(id, report_id);
        });
    }
    job.report_name = out_name;
    job.reactions.enabled = reactions;
    job.order.renumber = renumber;
    job.deck = io::InUnit(in, in_name);
    job.report.attach(out, false);
    job.report.set_name("report file " + out_name);

    int status = run_job(job);
    // run_job has flushed every unit; a report that the system cannot close
    // (a delayed write error) still fails the run.
    job.report.attach(nullptr, false);
    if (std::fclose(out) != 0 && status == 0) {
        std::fprintf(stderr, "elsa: OUTPUT ERROR: the report file %s cannot be written: %s\n", out_name.c_str(),
                     std::strerror(errno));
        status = kExitDeck;
    }
    std::fclose(in);
    return status;
}

}  // namespace

// The last line of defence: whatever escapes the run (memory that cannot be
// had for the work array, a fault of the program) ends it with a message and
// a documented status instead of an abort.
int main(int argc, char** argv) {
    try {
        elsa::wall_mark("program start");
        const int status = run(argc, argv);
        elsa::wall_mark("end of run");
        return status;
    } catch (const elsa::io::WriteError& e) {
        std::fprintf(stderr, "elsa: OUTPUT ERROR: %s\n", e.what());
        return elsa::kExitDeck;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "elsa: not enough memory for the work array of %lld words; the run cannot start\n",
                     static_cast<long long>(elsa::WorkArray::kCapacity));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "elsa: INTERNAL ERROR, THE RUN CANNOT GO ON: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "elsa: INTERNAL ERROR OF AN UNKNOWN KIND, THE RUN CANNOT GO ON\n");
    }
    return elsa::kExitFault;
}
