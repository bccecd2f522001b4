#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/// A process as /proc shows it.
struct LivingProcess {
    pid_t pid = 0;
    std::string name;  ///< its command name, as the processes' list shows it
};

/// The processes of process group `group` that are alive (zombies, which only wait to be
/// reaped, do not count).
inline std::vector<LivingProcess> livingProcessesOf(pid_t group) {
    std::vector<LivingProcess> living;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state parent group ...": the name may hold spaces and parentheses.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z') {
            living.push_back(
                {pid_t(std::atoi(line.c_str())), line.substr(open + 1, close - open - 1)});
        }
    }
    return living;
}

/// How many processes of process group `group` are alive.
inline int livingProcessesInGroup(pid_t group) {
    return int(livingProcessesOf(group).size());
}
