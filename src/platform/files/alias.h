#pragma once
// DOS names for host names: upper-case 8.3 names, and stable aliases for everything else.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

// A character a DOS 8.3 name may hold (after upper-casing).
bool IsLegalDosNameChar(unsigned char c);
// The upper-case form of a host name that is a valid 8.3 name; empty when it is not one.
Text ValidUpper83(const std::string& hostName);
// The alias number (0..46655) of a host name before any clash is resolved.
int AliasHash(const std::string& hostName);
// The alias of a host name with the given number: up to 4 base characters, "~", three
// base-36 digits, and up to 3 characters of the last extension.
Text AliasWithNumber(const std::string& hostName, int number);
// The DOS names of all entries of one directory, index for index. Depends only on the set of
// names: a valid 8.3 name keeps its upper-case form (of names differing only in case, the one
// already in upper case, else the bytewise smallest); all others get aliases, handed out in
// bytewise name order, a clash taking the next number.
std::vector<Text> DosNamesForDirectory(const std::vector<std::string>& hostNames);
// The same with the DOS names given earlier in the run (host name -> DOS name, names no longer
// present included): a present name keeps its given name unless a host entry named exactly so
// (an upper-case 8.3 name) now claims it; a new alias never takes a name given to another.
using GivenDosNames = std::unordered_map<std::string, Text>;
std::vector<Text> DosNamesForDirectory(const std::vector<std::string>& hostNames, const GivenDosNames& given);
