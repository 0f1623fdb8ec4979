/*
 * Computes an MD5 digest with OpenSSL's one-shot EVP_Digest and writes its 16 bytes as lower-case
 * hexadecimal, optionally split into four dash-separated groups.
 */
#include "core/aces/md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace orrindale {

std::string MD5Hex(std::string_view text, bool grouped) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16)
        throw std::runtime_error("MD5 digest is not available");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // 32 digits plus the three dashes of the grouped form.
    out.reserve(35);
    for (unsigned i = 0; i < 16; ++i) {
        if (grouped && (i == 4 || i == 8 || i == 12)) out.push_back('-');
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

}  // namespace orrindale
