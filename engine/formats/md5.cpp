/*
 * Computes an MD5 digest through OpenSSL's EVP interface and spells it as hex, throwing
 * InvalidOperationException when any step fails.
 */
#include "engine/formats/md5.h"

#include <openssl/evp.h>

#include <memory>

#include "engine/base/exceptions.h"

namespace engine::md5 {

std::string Hex(std::string_view utf8) {
    // Owning the context here frees it on the throwing path too.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), utf8.data(), utf8.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        throw InvalidOperationException("MD5 digest is not available.");
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0x0f gives "0f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace engine::md5
