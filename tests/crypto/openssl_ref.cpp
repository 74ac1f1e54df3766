// OpenSSL reference (filled below)
