// A file written under a temporary name and renamed into place when done.
#pragma once

#include <cstddef>
#include <string>

namespace kivbcd::tool {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();  // removes the temporary file unless it was renamed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file beside the final one, writes the bytes and
    // closes it, keeping its temporary name.
    bool Write(const void* data, size_t size, std::string& error);
    // Gives the written temporary file its final name.
    bool Rename(std::string& error);

private:
    std::string path_;
    std::string temporary_;
};

}  // namespace kivbcd::tool
