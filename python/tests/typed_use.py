"""Not a test module: what .ci/python.sh has mypy check against the stubs,
without Pillow or numpy in sight. Each line is a use the stubs must type."""
import io
import pickle

import kivbcd

label: kivbcd.Label = kivbcd.render("ean13", "400638133393", width_index=2, rotate=90)
png: bytes = label.write("png")
svg: bytes = label.write(format="svg")
buffer = io.BytesIO()
nothing: None = label.write(buffer)
label.save(buffer, format="zpl")
label.save("ean13.png")
same: bool = pickle.loads(pickle.dumps(label)) == label
known: "str | None" = kivbcd._kivbcd.format_of("x.png")
image = label.to_image()
array = label.to_array()
printer: "str | None" = label.printer
record: kivbcd.Barcode = kivbcd.get_barcode(kivbcd.Protocol.EAN13, "400638133393".encode())
