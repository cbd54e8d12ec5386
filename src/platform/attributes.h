#pragma once
// DOS attribute bytes of host files: read-only is the owner write bit; hidden, system and
// archive live in the Samba-style extended attribute user.DOSATTRIB ("0x21").
#include <sys/stat.h>

#include <string>

// The attribute byte of a host entry with its stat (links followed).
int HostAttributes(const std::string& hostPath, const std::string& hostName, const struct stat& st);
