// A file written under a temporary name and renamed into place when done.
#pragma once

#include <cstdio>
#include <string>

namespace kivbcd::tool {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file beside the final one.
    bool Open(std::string& error);
    std::FILE* Stream() { return stream_; }
    // Closes the temporary file and gives it the final name.
    bool Commit(std::string& error);

private:
    std::string path_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
};

}  // namespace kivbcd::tool
