// MD5 message digest (RFC 1321): document IDs, resource names and the standard security
// handler's keys.
#pragma once

#include <string>
#include <string_view>

// The 16 raw digest bytes of data.
std::string MD5Digest(std::string_view data);
