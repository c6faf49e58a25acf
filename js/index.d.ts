// kivbcd: barcodes as rows of printer dots, from WebAssembly.

/** Resolves once the WebAssembly module is loaded; every other function is synchronous after it. */
export const ready: Promise<void>;

/** What the label library refuses; `message` is its one-line message. */
export class KivbcdError extends Error {
  readonly name: 'KivbcdError';
  /** 'data': a character, a length, a check digit, a GS1 rule; 'option': an option's name or value; 'output': a picture too large, a format this build lacks. */
  readonly kind: 'data' | 'option' | 'output';
  /** The data character at fault, from 1; 0 when none. */
  readonly position: number;
}

export type Symbology =
  | 'code39' | 'itf' | 'itf-sum' | 'upca' | 'upce' | 'ean13' | 'ean8' | 'ean13+2' | 'ean13+5'
  | 'upca+2' | 'upca+5' | 'upce+2' | 'upce+5' | 'isbn'
  | 'codabar' | 'code128' | 'ean128' | 'gs1-128' | 'postnet'
  | (string & {});

/** The settings of a label; each is handed to the label library by its name ("widthIndex" is "width-index"). */
export interface Options {
  /** Narrow element or module of widthIndex + 2 dots (default 1: 3 dots). */
  widthIndex?: number;
  /** The narrow element or module in dots (widthIndex + 2). */
  narrow?: number;
  /** Wide to narrow: "5:2", "2:1" or "3:1" (default), or 1, 2, 3. */
  ratio?: '5:2' | '2:1' | '3:1' | 1 | 2 | 3;
  /** The optional check character. */
  check?: boolean;
  /** \F1..\F4 (FNC1-FNC4), \xHH (U+00HH), \t \n \r \e \G and \\ in the data (code128, ean128). */
  escapes?: boolean;
  /** GS1: lengths and characters only. */
  gs1Nocheck?: boolean;
  /** Code 39 full ASCII pairs. */
  fullAscii?: boolean;
  /** Dots of the (shorter) bars; without it, the symbology's default. */
  height?: number;
  /** Modules left and right. */
  quietZone?: number;
  /** The human-readable line (default true). */
  text?: boolean;
  /** Dots taken off every bar against ink spread. */
  barReduction?: number;
  /** The printer's resolution (default 203). */
  dpi?: number;
  /** 0, 90, 180 or 270 degrees clockwise. */
  rotate?: 0 | 90 | 180 | 270;
  /** PNG and PBM: pixels a dot each way. */
  scale?: number;
  /** PNG, SVG, PDF: the colour of the bars and text, "RRGGBB" (default "000000"). */
  fg?: string;
  /** PNG, SVG, PDF: the ground, "RRGGBB" or "transparent" (default "ffffff"). */
  bg?: string;
  /** ITF: "frame", "bars" or "none" (default: the frame for ITF-14, else none). */
  bearer?: 'frame' | 'bars' | 'none';
  /** Outside GS1's table of sizes for the symbology: an error, not a warning. */
  compliant?: boolean;
  /** Any other option of the label library, by its name. */
  [name: string]: string | number | boolean | undefined;
}

export interface Label {
  /** Dots, after rotation. */
  width: number;
  height: number;
  /** Bytes a row of `bits`. */
  stride: number;
  /** The resolution the label was made for. */
  dpi: number;
  /** One bit a dot, rows top to bottom, the leftmost dot in the top bit of its byte, 1 dark. */
  bits: Uint8Array;
  /** The human-readable line. */
  text: string;
  /** What the label was made with in spite of it: a GS1 rule another symbol may keep, a size outside GS1's table (`compliant` refuses it). */
  warnings: string[];
}

export interface SymbologyInfo {
  readonly name: string;
  readonly protocol: number;
  /** The data lengths: "exactly 12", "1 to 30", ... */
  readonly lengths: string;
  readonly width: boolean;
  readonly ratio: boolean;
  readonly check: boolean;
  readonly escapes: boolean;
  /** A second row with the longer bars. */
  readonly twoHeights: boolean;
}

export type Format = 'png' | 'svg' | 'pdf' | 'pbm' | 'zpl' | 'epl' | 'tspl' | 'escpos';

export function render(symbology: Symbology, data: string, options?: Options): Label;
/** An SVG document with the bars placed at the label's dpi. */
export function toSVG(symbology: Symbology, data: string, options?: Options): string;
/** A 1-bit PNG, one pixel a dot (times `scale`), with its resolution in a pHYs chunk. */
export function toPNG(symbology: Symbology, data: string, options?: Options): Uint8Array;
/** PBM (P4), one pixel a dot (times `scale`). */
export function toPBM(symbology: Symbology, data: string, options?: Options): Uint8Array;
/** A ZPL II job, as text; EPL2, TSPL and ESC/POS jobs come from write() as bytes. */
export function toZPL(symbology: Symbology, data: string, options?: Options): string;
/** Any format of formats(), as bytes. */
export function write(format: Format, symbology: Symbology, data: string, options?: Options): Uint8Array;
/** The formats this build writes. */
export function formats(): Format[];
/** Draws the label dot for dot (each dot `scale` pixels) at (x, y), with `resize` into a canvas made its size; returns the label. */
export function drawTo(
  context: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D,
  symbology: Symbology,
  data: string,
  options?: Options,
  placement?: { x?: number; y?: number; scale?: number; resize?: boolean },
): Label;
export function symbologies(): readonly SymbologyInfo[];

/** The core's protocol codes. */
export const protocols: Readonly<{
  code39: 0; itf: 1; upca: 2; upce: 3; ean13: 4; ean8: 5; codabar: 6; code128: 7; ean128: 8;
  postnet: 9; itfSum: 10; ean13Addon2: 11; ean13Addon5: 12; companion: 128;
}>;

/** A protocol code, or a symbology's name. */
export type Protocol = number | Symbology;

export function checkProtocol(protocol: number): boolean;
/**
 * The characters of `input` the symbology accepts (Bcd_CheckData); `ok` when all were (and,
 * with checkLength, the length and the Codabar start/stop placement pass). Characters above
 * U+00FF are refused.
 */
export function checkData(
  protocol: Protocol,
  input: string,
  settings?: { checkLength?: boolean; markerStyle?: number },
): { ok: boolean; accepted: string };
/** The shortest and longest data length of a base protocol, null for other codes. */
export function protocolLimit(protocol: Protocol): { min: number; max: number } | null;
export function checkDataLength(protocol: Protocol, length: number): boolean;
/** The ten slots of BcdControlParam (5 applies, 0 does not), null for codes other than 0 to 12. */
export function controlParams(protocol: Protocol): number[] | null;
