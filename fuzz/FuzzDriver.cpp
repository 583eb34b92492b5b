/*
 * A mutation fuzzer that a target program runs from main with a FuzzTarget. RunFuzzDriver reads
 * options and seed files and runs each seed once. It then runs mutated copies until a run limit or
 * a time limit, or with --replay only runs the given inputs. RunOne publishes each input in
 * file-level globals, arms an alarm for the target's timeout and turns exceptions into findings.
 * The signal handlers and the sanitizer death callback read those globals to save the offending
 * input as findings/<kind>-<hash>. Mutations come from the target's m_fnMutate when it has one and
 * otherwise from MutateBytes, both driven by the seeded FuzzRandom.
 */
#include "FuzzDriver.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// KESTROVA_FUZZ_ASAN becomes 1 when either compiler's AddressSanitizer macro is present, otherwise
// 0. It selects the handler set in InstallHandlers.
#define KESTROVA_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_FUZZ_ASAN 1
#endif
#endif
#ifndef KESTROVA_FUZZ_ASAN
#define KESTROVA_FUZZ_ASAN 0
#endif
#if KESTROVA_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

// A sanitizer report ends the process with abort(), so that a reader process of the program
// (the Access reader) that meets one dies by a signal its parent reports, instead of ending
// with an exit status that looks like a refused file.
extern "C" const char* __asan_default_options()
{
    // abort_on_error makes a sanitizer report end the process by SIGABRT. Leak detection is off,
    // so a leak at exit is not a finding.
    return "abort_on_error=1:detect_leaks=0";
}
extern "C" const char* __ubsan_default_options()
{
    // Each UndefinedBehaviorSanitizer report also prints a stack trace.
    return "abort_on_error=1:print_stacktrace=1";
}

namespace {

// What the signal handlers need to keep the current input: set before every run.
const char* theInput = nullptr;
// theInput is null outside a run, which tells SaveInput there is nothing to keep.
std::size_t theInputSize = 0;
// A fixed array rather than a std::string, so a signal handler can read it without allocating.
// RunFuzzDriver copies --findings into it, cut to 4095 characters.
char theFindingsDir[4096] = "fuzz-findings";
const char* theDriverName = "";

// Writes the current input as findings/<kind>-<hash>; only async-signal-safe calls.
void SaveInput(const char* pszKind)
{
    if (theInput == nullptr)
        return;
    // Each byte is mixed in by xor and then multiply. The same input always gets the same file
    // name, and O_TRUNC makes a repeated finding overwrite its file.
    std::uint64_t nHash = 1469598103934665603ull;
    for (std::size_t i = 0; i < theInputSize; ++i)
        nHash = (nHash ^ static_cast<unsigned char>(theInput[i])) * 1099511628211ull;
    char szPath[4200];
    std::size_t n = 0;
    const auto Append = [&](const char* psz) {
        // Append stops one byte short of the buffer's end, leaving room for the terminator written
        // after the hash.
        while (*psz != '\0' && n + 1 < sizeof szPath)
            szPath[n++] = *psz++;
    };
    Append(theFindingsDir);
    Append("/");
    Append(pszKind);
    Append("-");
    char szHash[17];
    // The hash is written as 16 hex digits, lowest nibble last, by hand, because snprintf is not
    // async-signal-safe.
    for (int i = 15; i >= 0; --i) {
        szHash[i] = "0123456789abcdef"[nHash & 15];
        nHash >>= 4;
    }
    szHash[16] = '\0';
    Append(szHash);
    szPath[n] = '\0';
    // The result is ignored. An existing folder is fine, and if the open below then fails nothing
    // is kept. Only one level is created.
    mkdir(theFindingsDir, 0755);
    const int fd = open(szPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::size_t nDone = 0;
    // write may write less than asked, so the loop continues from where it stopped. It gives up on
    // an error or a zero-byte write.
    while (nDone < theInputSize) {
        const ssize_t nWritten = write(fd, theInput + nDone, theInputSize - nDone);
        if (nWritten <= 0)
            break;
        nDone += static_cast<std::size_t>(nWritten);
    }
    close(fd);
    const char szNote[] = "\n*** fuzz finding: the input is kept as ";
    [[maybe_unused]] ssize_t r = write(STDERR_FILENO, szNote, sizeof szNote - 1);
    r = write(STDERR_FILENO, szPath, n);
    r = write(STDERR_FILENO, "\n", 1);
}

void OnFatalSignal(int nSignal)
{
    // A SIGALRM from the run's alarm is a hang and is saved as "timeout". Any other signal is
    // saved as "crash".
    SaveInput(nSignal == SIGALRM ? "timeout" : "crash");
    // The abort that ends a hang must not keep the input a second time.
    theInput = nullptr;
    // A hang is ended by SIGABRT with its default action, so the process dies by a signal. The
    // SIGABRT handler is still installed at that point and would run again without this reset.
    signal(nSignal == SIGALRM ? SIGABRT : nSignal, SIG_DFL);
    raise(nSignal == SIGALRM ? SIGABRT : nSignal);
}

#if KESTROVA_FUZZ_ASAN
void OnSanitizerDeath()
{
    // Runs as the sanitizer's report ends the process, saving the input as "sanitizer".
    SaveInput("sanitizer");
}
#endif

void InstallHandlers()
{
    // Under AddressSanitizer its own handlers report memory faults; the death callback keeps
    // the input then. Otherwise the driver catches the fatal signals itself.
#if KESTROVA_FUZZ_ASAN
    __sanitizer_set_death_callback(OnSanitizerDeath);
    // Under ASan only abort and the alarm are caught here.
    const int signals[] = {SIGABRT, SIGALRM};
#else
    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM};
#endif
    for (int nSignal : signals) {
        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND restores the default action after the first delivery. SA_NODEFER leaves the
        // signal unblocked in the handler, so its own raise() is delivered at once.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(nSignal, &action, nullptr);
    }
}

void CollectInputs(const std::string& strPath, std::vector<std::string>& paths)
{
    std::error_code ec;
    // A folder gives its top-level regular files in sorted order, skipping dot-files and
    // README.md, so the same --seed sees the seeds in the same order. A missing path is reported
    // and skipped, not fatal.
    if (fs::is_directory(strPath, ec)) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(strPath, ec))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.'
                && entry.path().filename() != "README.md")
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        paths.insert(paths.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(strPath, ec)) {
        paths.push_back(strPath);
    } else {
        std::cerr << "no such seed: " << strPath << "\n";
    }
}

// Runs one input; false for a finding that did not end the process.
bool RunOne(const FuzzTarget& target, const std::string& strInput)
{
    // The globals are set before the alarm, so a timeout or crash during the run saves this input.
    theInput = strInput.data();
    theInputSize = strInput.size();
    // alarm(0) cancels any alarm, so a target timeout of 0 means no limit.
    alarm(target.m_nTimeoutSeconds);
    std::string strFault;
    try {
        target.m_fnRun(strInput);
    } catch (const FuzzFault& fault) {
        strFault = "fault: " + fault.m_strWhat;
    } catch (const std::exception& e) {
        strFault = std::string("uncaught exception: ") + e.what();
    } catch (...) {
        strFault = "uncaught exception of an unknown type";
    }
    alarm(0);
    if (!strFault.empty()) {
        std::cerr << theDriverName << ": " << strFault << "\n";
        // The kind is read back from the message prefix: "fault" for a FuzzFault, "exception" for
        // anything thrown otherwise.
        SaveInput(strFault.rfind("fault", 0) == 0 ? "fault" : "exception");
    }
    // Cleared so that a signal after the run does not save this input.
    theInput = nullptr;
    return strFault.empty();
}

const char* const kAsciiInteresting[] = {"0", "-1", "2147483647", "-2147483648", "4294967296", "1e308", "nan", "inf",
                                      "-0", "9999999999999999999"};

}  // namespace

std::uint64_t FuzzRandom::Next()
{
    // The state advances by a fixed odd constant and is then scrambled by shifts and multiplies.
    // Equal seeds therefore give equal sequences.
    std::uint64_t z = (m_nState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void MutateBytes(std::string& strData, FuzzRandom& random, const std::vector<std::string>& seeds,
                 const std::vector<std::string>& tokens)
{
    static const std::uint64_t interesting[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x7fffffff,
                                                0x80000000, 0xffffffff, 0x7fffffffffffffffull, 0x8000000000000000ull,
                                                0xffffffffffffffffull, 0x7ff0000000000000ull /* infinity */,
                                                0x7ff8000000000000ull /* NaN */};
    const std::size_t nSteps = 1 + random.Below(4);
    // Several steps are stacked on one input. Each step reads the size again because earlier steps
    // change it.
    for (std::size_t nStep = 0; nStep < nSteps; ++nStep) {
        const std::size_t nSize = strData.size();
        const std::size_t nAt = random.Below(nSize);
        switch (random.Below(10)) {
        case 0:  // bit flips
            for (std::size_t i = 0, n = 1 + random.Below(8); i < n && nSize > 0; ++i)
                strData[random.Below(nSize)] ^= static_cast<char>(1 << random.Below(8));
            break;
        case 1:  // a byte set to any value
            if (nSize > 0)
                strData[nAt] = static_cast<char>(random.Below(256));
            break;
        case 2: {  // an interesting integer of 1, 2, 4 or 8 bytes, either byte order
            const std::size_t nWidth = std::size_t{1} << random.Below(4);
            const std::uint64_t nValue = interesting[random.Below(std::size(interesting))];
            const bool bBig = random.OneIn(2);
            // Writing stops at the end of the data, so this case never grows the input.
            for (std::size_t i = 0; i < nWidth && nAt + i < nSize; ++i)
                strData[nAt + i] = static_cast<char>(nValue >> (8 * (bBig ? nWidth - 1 - i : i)));
            break;
        }
        case 3:  // truncation
            // The cut is usually at nAt. One time in four it is at a quarter of nAt, giving a much
            // shorter input.
            strData.resize(random.OneIn(4) ? nAt / 4 : nAt);
            break;
        case 4: {  // a chunk deleted
            // nSize - nAt bounds the chunk to the data. Most chunks are short, and one in four may
            // be long.
            const std::size_t n = std::min(nSize - nAt, 1 + random.Below(random.OneIn(4) ? 4096 : 64));
            strData.erase(nAt, n);
            break;
        }
        case 5: {  // a chunk of this input repeated
            const std::size_t n = std::min(nSize - nAt, 1 + random.Below(256));
            const std::string strChunk = strData.substr(nAt, n);
            // The copy can go in at any position, including the end.
            strData.insert(random.Below(nSize + 1), strChunk, 0, strChunk.size());
            break;
        }
        case 6: {  // random bytes inserted
            std::string strBytes(1 + random.Below(16), '\0');
            for (char& c : strBytes)
                c = static_cast<char>(random.Below(256));
            strData.insert(random.Below(nSize + 1), strBytes);
            break;
        }
        case 7: {  // a splice: this input's head, another seed's tail
            const std::string& strOther = seeds[random.Below(seeds.size())];
            if (!strOther.empty())
                strData = strData.substr(0, nAt) + strOther.substr(random.Below(strOther.size()));
            break;
        }
        case 8:  // a token of the format, or a number in text
            if (!tokens.empty() && random.OneIn(2))
                strData.insert(random.Below(nSize + 1), tokens[random.Below(tokens.size())]);
            else
                strData.insert(random.Below(nSize + 1), kAsciiInteresting[random.Below(std::size(kAsciiInteresting))]);
            break;
        default: {  // a run of the same byte overwritten
            const std::size_t n = std::min(nSize - nAt, 1 + random.Below(64));
            // The run is filled with either all zero bytes or all 0xff bytes.
            std::fill_n(strData.begin() + static_cast<long>(nAt), n, static_cast<char>(random.OneIn(2) ? 0 : 0xff));
            break;
        }
        }
    }
}

const std::string& FuzzScratchDir()
{
    // Made on first use, removed with everything in it when the program ends normally.
    struct ScratchDir {
        std::string m_strPath;
        ScratchDir()
        {
            // Shared memory where there is some: the readers' writers sync their files, which
            // costs a disk a good part of a second per input.
            std::error_code ec;
            // /dev/shm is used only when writable. Otherwise the system temporary folder is used.
            const fs::path base = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
            m_strPath = (base / "kestrova-fuzz-XXXXXX").string();
            // mkdtemp fills in the XXXXXX inside the string's own buffer. Failure ends the program
            // with status 2.
            if (mkdtemp(m_strPath.data()) == nullptr) {
                std::perror("mkdtemp");
                std::exit(2);
            }
        }
        ~ScratchDir()
        {
            std::error_code ec;
            fs::remove_all(m_strPath, ec);
        }
    };
    static const ScratchDir dir;
    return dir.m_strPath;
}

std::string ReadWholeFileBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    // A missing or unreadable file yields an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteWholeFileBytes(const std::string& strPath, const std::string& strBytes)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}

int RunFuzzDriver(int argc, char** argv, const FuzzTarget& target)
{
    double dSeconds = 0;
    long long nMaxRuns = -1;
    std::uint64_t nSeed = 1;
    bool bReplay = false;
    std::vector<std::string> inputs;
    std::string strFindings = "fuzz-findings";
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // bValue guards the options that take a value. Given as the last argument, such an option
        // falls through to the usage branch and returns 2.
        const bool bValue = i + 1 < argc;
        if (strArg == "--seconds" && bValue)
            dSeconds = std::atof(argv[++i]);
        else if (strArg == "--runs" && bValue)
            nMaxRuns = std::atoll(argv[++i]);
        else if (strArg == "--seed" && bValue)
            nSeed = std::strtoull(argv[++i], nullptr, 10);
        else if (strArg == "--findings" && bValue)
            strFindings = argv[++i];
        else if (strArg == "--replay")
            bReplay = true;
        else if (!strArg.empty() && strArg[0] == '-') {
            std::cerr << "usage: " << argv[0]
                      << " [--seconds N] [--runs N] [--seed S] [--findings DIR] [--replay] [INPUT...]\n";
            return 2;
        } else
            inputs.push_back(strArg);
    }
    // Fuzzing with neither limit stops after 1000 runs. In replay the value is not used.
    if (dSeconds <= 0 && nMaxRuns < 0)
        nMaxRuns = bReplay ? 0 : 1000;
    theDriverName = argv[0];
    // Copied into the fixed buffer before the handlers are installed, so they never see a
    // half-written path.
    std::snprintf(theFindingsDir, sizeof theFindingsDir, "%s", strFindings.c_str());
    InstallHandlers();

    std::vector<std::string> paths;
    // Inputs from the command line replace the target's default seeds rather than adding to them.
    for (const std::string& strInput : inputs.empty() ? target.m_defaultSeeds : inputs)
        CollectInputs(strInput, paths);
    std::vector<std::string> seeds;
    for (const std::string& strPath : paths)
        seeds.push_back(ReadWholeFileBytes(strPath));

    long long nRuns = 0;
    long long nFindings = 0;
    // Replay runs each input once, unmutated, and names the file behind every finding. The exit
    // status is 1 when any run found something.
    if (bReplay) {
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            ++nRuns;
            if (!RunOne(target, seeds[i])) {
                ++nFindings;
                std::cerr << "  input: " << paths[i] << "\n";
            }
        }
        std::cout << target.m_strName << ": replayed " << nRuns << " input(s), " << nFindings << " finding(s)\n";
        return nFindings == 0 ? 0 : 1;
    }
    // Fuzzing needs at least one seed to mutate, so an empty set ends with status 2.
    if (seeds.empty()) {
        std::cerr << target.m_strName << ": no seed inputs\n";
        return 2;
    }
    FuzzRandom random(nSeed);
    const auto start = std::chrono::steady_clock::now();
    const auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // The seeds themselves first: they must all be read cleanly.
    for (const std::string& strSeed : seeds) {
        ++nRuns;
        nFindings += RunOne(target, strSeed) ? 0 : 1;
    }
    // A limit that is off (negative runs, non-positive seconds) never stops the loop. nRuns
    // includes the seed runs, so --runs 10 with 4 seeds gives 6 mutated runs.
    while ((nMaxRuns < 0 || nRuns < nMaxRuns) && (dSeconds <= 0 || Elapsed() < dSeconds)) {
        const std::string& strSeed = seeds[random.Below(seeds.size())];
        std::string strInput;
        // The target's mutator is skipped one time in three, and its failure also falls back to
        // MutateBytes on a copy of the seed. OneIn(3) draws only when a mutator exists, so the
        // random sequence depends on that.
        if (!target.m_fnMutate || random.OneIn(3) || !target.m_fnMutate(strSeed, random, strInput)) {
            strInput = strSeed;
            MutateBytes(strInput, random, seeds, target.m_tokens);
        }
        ++nRuns;
        nFindings += RunOne(target, strInput) ? 0 : 1;
    }
    // The seed is printed so a run's mutations can be repeated with --seed.
    std::cout << target.m_strName << ": ran " << nRuns << " input(s) in " << static_cast<long long>(Elapsed())
              << " s (seed " << nSeed << "), " << nFindings << " finding(s)\n";
    return nFindings == 0 ? 0 : 1;
}
