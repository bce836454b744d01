// A log sink for tests: keeps each line that reaches it, line feed removed.
#pragma once

#include "tnl/tnlLog.h"

#include <algorithm>
#include <string>
#include <vector>

class LogCapture : public TNL::LogConsumer
{
  public:
    explicit LogCapture(TNL::U32 typeMask) { setTypeMask(typeMask); }

    bool contains(const std::string &line) const
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::vector<std::string> lines;

  protected:
    void writeText(const char *text) override
    {
        std::string line(text);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
};
