"""Leaves a PE image as an Authenticode signature would leave it, less the signature:
the file padded with zeros to a multiple of 8 bytes (where a signature would start),
and the header's checksum as Windows computes it (CheckSumMappedFile: the file summed
as 16-bit words with the carry folded back, the checksum field counted as zero, plus
the file's length). Signing, and removing a signature again, then change nothing else.
    pe-finish.py IMAGE
"""
import struct
import sys


def checksum(image: bytes, field: int) -> int:
    data = image[:field] + b"\0\0\0\0" + image[field + 4:]
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main() -> None:
    path = sys.argv[1]
    with open(path, "rb") as f:
        image = f.read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: not a PE image")
    image += b"\0" * (-len(image) % 8)
    field = pe + 24 + 64  # CheckSum, at the same place in PE32 and PE32+
    image = image[:field] + struct.pack("<I", checksum(image, field)) + image[field + 4:]
    with open(path, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main()
