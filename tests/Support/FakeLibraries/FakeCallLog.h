#pragma once

// What the fake device libraries share: a log of every call, read by the
// tests through the library's own fake_*_calls entry point, and a way to
// run a callback on a thread of the library's own, as the makers'
// libraries do. Never shipped or installed: built for the tests only.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TFakeCallLog
{
public:
    void Add(std::string iLine)
    {
        std::lock_guard lock(fLock);
        if (fEcho)
            std::fprintf(stderr, "%s: %s\n", fName, iLine.c_str());
        fLines.push_back(std::move(iLine));
    }
    void Clear()
    {
        std::lock_guard lock(fLock);
        fLines.clear();
    }
    void SetEcho(bool iValue)
    {
        std::lock_guard lock(fLock);
        fEcho = iValue;
    }
    // The lines joined by newlines into oBuffer (cut to iSize - 1 bytes);
    // returns the whole text's length.
    int Copy(char* oBuffer, int iSize)
    {
        std::string text;
        {
            std::lock_guard lock(fLock);
            for (const std::string& line : fLines)
                text += line + '\n';
        }
        if (oBuffer && iSize > 0) {
            const std::size_t count = std::min<std::size_t>(text.size(), std::size_t(iSize - 1));
            std::memcpy(oBuffer, text.data(), count);
            oBuffer[count] = 0;
        }
        return int(text.size());
    }

    explicit TFakeCallLog(const char* iName)
        : fName(iName)
    {
    }

private:
    const char* fName;
    std::mutex fLock;
    std::vector<std::string> fLines;
    bool fEcho = false;
};

// Runs iProc on a thread of its own and waits for it.
template <class F>
void RunOnLibraryThread(F&& iProc)
{
    std::thread thread(std::forward<F>(iProc));
    thread.join();
}

inline std::string FakeArgs(std::initializer_list<long long> iValues)
{
    std::string text;
    for (const long long value : iValues) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(value);
    }
    return text;
}
