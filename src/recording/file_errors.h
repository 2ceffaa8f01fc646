#pragma once

#include <QString>

// Where a file that could not be written is reported. The monitor pauses its
// ticks and tells the person; every part that writes a file reports here.
class FileErrors
{
public:
    virtual ~FileErrors() = default;
    virtual void report(const QString &path) = 0;
};
