#include "app/cli/Digest.h"

// libcrypto's own SHA-256 (with the processor's SHA instructions where it has them). The direct
// calls, not the EVP interface: they need none of the provider machinery, which would cost more at
// start-up than a whole decode.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

std::string Sha256Hex(const void* data, size_t size) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, data, size);
    SHA256_Final(digest, &ctx);
    static const char hex[] = "0123456789abcdef";
    std::string text(2 * sizeof digest, '0');
    for (size_t i = 0; i < sizeof digest; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 15];
    }
    return text;
}
