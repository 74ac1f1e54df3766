// Hash functions behind one interface: MD4 (RFC 1320), SHA-1 and SHA-256 (FIPS 180-4).
// Hash objects are plain values, usually on the stack. A fresh or just-finished object
// starts a new message by itself with its first update.
#pragma once
#include "ucrypto/blob.h"

class Hash {
public:
  virtual uint32_t lengthFieldSize() const { return 8; }
  virtual ~Hash() {}
  virtual void update(const void* bytes, size_t length) = 0;
  virtual uint32_t blockSize() const = 0;
  virtual uint32_t digestSize() const = 0;
  // Writes digestSize() bytes and leaves the object ready for the next message.
  virtual void final(uint8_t* out) = 0;
  virtual void reset() = 0;
  virtual void compress() = 0;

  void update(blobview v) { update(v.data, v.size); }
  void updateString(const string& s) { update(s.data(), s.length()); }
  void updateBytes(const blob& b) { update(b.data(), b.size()); }
  string finalString();
  blob finalBlob();
};

// The Merkle-Damgard core shared by the three hashes: a byte count, one 64-byte block
// buffer and the state words of the derived class.
class BlockHash : public Hash {
public:
  void update(const void* bytes, size_t length) override;
  using Hash::update;
  uint32_t blockSize() const override { return 64; }
  void final(uint8_t* out) override;
  void compress() override { compressBlocks(block, 1); }

protected:
  BlockHash() : count(0) {}
  // Runs the compression function over n whole blocks.
  virtual void compressBlocks(const uint8_t* data, size_t n) = 0;
  virtual bool bigEndian() const = 0;
  virtual uint32_t stateWords() const = 0;
  virtual const uint32_t* stateData() const = 0;
  void pad();

  uint64_t count;  // bytes taken since the last reset
  uint8_t block[64];
};

class MD4 : public BlockHash {
public:
  MD4() { reset(); }
  uint32_t digestSize() const override { return 16; }
  void reset() override;

protected:
  void compressBlocks(const uint8_t* data, size_t n) override;
  bool bigEndian() const override { return false; }
  uint32_t stateWords() const override { return 4; }
  const uint32_t* stateData() const override { return state; }

private:
  uint32_t state[4];
};

typedef void (*ShaCompressFn)(uint32_t* state, const uint8_t* data, size_t blocks);

class SHA1 : public BlockHash {
public:
  SHA1();
  uint32_t digestSize() const override { return 20; }
  void reset() override;
  // Zeroes the state, the buffered bytes and the count (for states derived from keys).
  void wipe();

protected:
  void compressBlocks(const uint8_t* data, size_t n) override { fn(state, data, n); }
  bool bigEndian() const override { return true; }
  uint32_t stateWords() const override { return 5; }
  const uint32_t* stateData() const override { return state; }

private:
  uint32_t state[5];
  ShaCompressFn fn;  // the portable or the SHA-NI compression, chosen at construction
};

class SHA256 : public BlockHash {
public:
  SHA256();
  uint32_t digestSize() const override { return 32; }
  void reset() override;

protected:
  void compressBlocks(const uint8_t* data, size_t n) override { fn(state, data, n); }
  bool bigEndian() const override { return true; }
  uint32_t stateWords() const override { return 8; }
  const uint32_t* stateData() const override { return state; }

private:
  uint32_t state[8];
  ShaCompressFn fn;
};

// One-call digests.
blob sha1Of(blobview data);
blob sha256Of(blobview data);
blob md4Of(blobview data);

// Names of hash type numbers: 3 "MD5", 4 "SHA1", 5 "SHA256", 6 "SHA384", 7 "SHA512",
// anything else "unknown".
const char* hashName(int type);
