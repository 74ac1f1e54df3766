// The AES-NI path. Compiled with per-function target attributes, so the program still runs
// on processors without the instructions; callers use it only when cpuHasAesNi() is true.
// Keys: nr + 1 round keys of 16 bytes each, in byte order.
#pragma once
#include <cstddef>
#include <cstdint>

void aesniDecryptionKeys(const uint8_t* enc, uint32_t nr, uint8_t* dec);
void aesniEncryptBlock(const uint8_t* enc, uint32_t nr, const uint8_t* in, uint8_t* out);
void aesniDecryptBlock(const uint8_t* dec, uint32_t nr, const uint8_t* in, uint8_t* out);
void aesniCbcEncrypt(const uint8_t* enc, uint32_t nr, const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv);
void aesniCbcDecrypt(const uint8_t* dec, uint32_t nr, const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv);
