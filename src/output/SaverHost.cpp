/*
 * Measures a file in kilobytes without throwing: 2560 bytes are 2.5, which rounds to the even 2
 * and returns 3.
 */
#include "output/SaverHost.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/Rounding.h"

long long SaverHost::FileLength(const std::string& path) const {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return 1;
    return rounding::RoundHalfEvenTo<long long>(static_cast<double>(bytes) / 1024.0) + 1;
}
