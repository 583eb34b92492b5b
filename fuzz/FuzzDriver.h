#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A small deterministic mutation fuzzer shared by the drivers in this folder. Each driver
// names one reader of the program, its seed inputs and how one input is fed to it; the
// driver's main passes its command line to RunFuzzDriver:
//
//   fuzz_X [--seconds N] [--runs N] [--seed S] [--findings DIR] [--replay] [INPUT...]
//
// INPUTs are files or folders of seed inputs (the driver's own seeds when none are given).
// Without --replay the driver mutates the seeds (bit flips, byte sets, interesting integers,
// truncation, insertion, deletion, splices of two seeds, tokens of the format) until the time
// or the number of runs is used up, and prints how many inputs it ran. With --replay it feeds
// every INPUT once, unchanged: the regression run over the inputs that once failed.
//
// A clean refusal of an input is what the reader should do. A finding is anything else: a
// crash, a sanitizer report, an exception escaping the reader, an input that runs longer than
// the time limit, or a fault the target itself reports. The input of a finding is written to
// the findings folder (default "fuzz-findings") before the process ends or goes on.

// Pseudo-random numbers (splitmix64): the same seed gives the same inputs.
class FuzzRandom {
public:
    explicit FuzzRandom(std::uint64_t nSeed) : m_nState(nSeed) {}
    std::uint64_t Next();
    // A number in [0, n); 0 when n is 0.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
    std::uint64_t m_nState;
};

// Thrown by a target for a fault it finds itself (a wrong result after a run that reported
// success, say); the driver keeps the input as a finding.
struct FuzzFault {
    std::string m_strWhat;
};

struct FuzzTarget {
    std::string m_strName;
    // Seed files or folders used when the command line names none.
    std::vector<std::string> m_defaultSeeds;
    // Texts of the format worth inserting ("</Data>", ";", "\"").
    std::vector<std::string> m_tokens;
    // Feeds one input to the reader; returns normally for a success and for a clean refusal.
    std::function<void(const std::string& strInput)> m_fnRun;
    // Optional: makes a mutated input from a seed in a way of its own (inside a container
    // format, say); when empty, or when it returns false, the generic mutation is used.
    std::function<bool(const std::string& strSeed, FuzzRandom& random, std::string& strOut)> m_fnMutate;
    // Seconds one input may take before it counts as a hang.
    unsigned m_nTimeoutSeconds = 10;
};

// Applies one to four generic mutations to strData, with splices from the other seeds.
void MutateBytes(std::string& strData, FuzzRandom& random, const std::vector<std::string>& seeds,
                 const std::vector<std::string>& tokens);

// The driver: 0 when no finding was made, 1 otherwise, 2 for a wrong command line.
int RunFuzzDriver(int argc, char** argv, const FuzzTarget& target);

// A private folder for the files a target writes, removed at exit.
const std::string& FuzzScratchDir();
std::string ReadWholeFileBytes(const std::string& strPath);
void WriteWholeFileBytes(const std::string& strPath, const std::string& strBytes);
