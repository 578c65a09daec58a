"""Reading SD files on a Dask cluster.

    import qel.dask
    bag = qel.dask.read_sdf("s3://bucket/compounds-*.sdf", blocksize="64MB")
    rows = bag.map(lambda m: (m.offset, m.name, m.formula)).compute()

Each file is cut into byte ranges of about `blocksize` bytes, one partition each. A
partition reads the records that start in its range: it begins at the first record
boundary at or after its start (the position after a "$$$$" line, or the start of the
file) and reads on to the first boundary at or after its end. Every record is read by
exactly one partition however the file is cut, and the partitions hold the records in
file order.

Within a partition, Molecule.record counts from 1; Molecule.offset, the byte offset of
the record in its file, is the global key (sort by it to get file order).
"""

from collections import namedtuple

import fsspec
from dask import bag as _bag
from dask import delayed as _delayed
from dask.utils import parse_bytes as _parse_bytes

from . import _qel

__all__ = ["BadRecord", "read_sdf", "record_boundary"]

BadRecord = namedtuple("BadRecord", "path offset record line reason")
BadRecord.__doc__ = """A record that could not be read (read_sdf with errors="report"): the file,
the byte offset of its partition's first record, the record's number within that partition,
its line within the partition (None when unknown) and the reason."""

_SCAN = 1 << 16
# Bytes kept between blocks: the longest line a boundary is not yet told in ("\n$$$$\r").
_KEEP = 6


def record_boundary(f, pos, size):
    """The first record boundary at or after byte pos of the open binary file f of size bytes.

    A boundary is the start of the file, the position just after a line that is exactly
    "$$$$" (lines end with LF, CR LF or CR), or the end of the file. The lines are judged by
    qel.sd_record_boundary, as the SD reader judges them.
    """
    if pos <= 0:
        return 0
    if pos >= size:
        return size
    # Start a little before pos: the "$$$$" line that ends just before pos must be seen whole,
    # with the line end before it.
    base = max(0, pos - _KEEP - 1)
    f.seek(base)
    buf = b""
    while True:
        chunk = f.read(_SCAN)
        buf += chunk
        at_eof = not chunk or base + len(buf) >= size
        q = _qel.sd_record_boundary(buf, max(0, pos - base), base == 0, at_eof)
        if q is not None:
            return base + q
        if at_eof:
            return size
        # Keep the tail that may hold the start of a terminator line.
        if len(buf) > _KEEP:
            base += len(buf) - _KEEP
            buf = buf[-_KEEP:]


def _read_part(fs, path, start, end, size, func, errors, fold_hydrogens=False):
    with fs.open(path, "rb") as f:
        begin = record_boundary(f, start, size)
        stop = record_boundary(f, end, size)
        if stop <= begin:
            return []
        f.seek(begin)
        data = f.read(stop - begin)
    name = "%s (bytes %d-%d)" % (path, begin, stop)
    if errors != "report":
        mols = _qel._read_sd_part(data, begin, name, errors, fold_hydrogens)
        return [m if func is None else func(m) for m in mols]
    out = []
    reader = _qel._read_sd_part(data, begin, name, "raise", fold_hydrogens)
    while True:
        try:
            m = next(reader)
        except StopIteration:
            return out
        except _qel.ReadError as e:
            out.append(BadRecord(path, begin, e.record, e.line, e.reason))
            continue
        out.append(m if func is None else func(m))


def read_sdf(path, blocksize="64MB", func=None, errors="skip", storage_options=None,
             fold_hydrogens=False):
    """A dask.bag.Bag of the molecules of one or more SD files.

    path: a local path, a glob or list of paths, or any URL fsspec opens ("s3://...",
    "gcs://...", "hdfs://..."; storage_options go to fsspec).
    blocksize: bytes per partition, an int or a string such as "64MB"; None makes one
    partition per file.
    func: when given, the bag holds func(molecule) instead of the molecule (for example a
    dict of the values needed), which keeps what travels between processes small.
    errors: "skip" (bad records left out with a qel.ReadWarning, in the worker), "raise"
    (qel.ReadError fails the partition's task) or "report" (a BadRecord in the bag in place
    of each bad record, so that the caller sees and counts them).
    fold_hydrogens: fold explicit hydrogen atoms into their atoms, as qel.read does; by
    default molecules keep them, as the file has them (molecules of any size are read).
    """
    if errors not in ("skip", "raise", "report"):
        raise ValueError("errors must be 'skip', 'raise' or 'report', not %r" % (errors,))
    fs, _, paths = fsspec.get_fs_token_paths(path, mode="rb", storage_options=storage_options)
    if not paths:
        raise FileNotFoundError(path)
    if blocksize is not None:
        blocksize = _parse_bytes(blocksize) if isinstance(blocksize, str) else int(blocksize)
        if blocksize < 1:
            raise ValueError("blocksize must be at least one byte")
    parts = []
    for p in paths:
        size = fs.size(p)
        for start, end in _ranges(size, blocksize):
            parts.append(_delayed(_read_part, pure=True)(fs, p, start, end, size, func, errors,
                                                         fold_hydrogens))
    return _bag.from_delayed(parts)


def _ranges(size, blocksize):
    """The byte ranges [start, end) of the partitions of a file (one for an empty file)."""
    step = blocksize or max(size, 1)
    return [(start, min(start + step, size)) for start in range(0, max(size, 1), step)]
