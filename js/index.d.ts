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
  /** The option it is about, by its JavaScript name ("widthIndex"), or null. */
  readonly option: string | null;
}

export type Symbology =
  | 'code39' | 'itf' | 'itf-sum' | 'upca' | 'upce' | 'ean13' | 'ean8' | 'ean13+2' | 'ean13+5'
  | 'upca+2' | 'upca+5' | 'upce+2' | 'upce+5' | 'isbn'
  | 'codabar' | 'code128' | 'ean128' | 'gs1-128' | 'postnet'
  /** Any name the library knows: any case, the usual other names (see symbologyName). */
  | (string & {});

/**
 * The settings of a label: the label library's option table (options()), each by its
 * JavaScript name; a test holds this interface to the table. Values are typed: a flag
 * is a boolean, a whole number a number, text a string. undefined or null leaves an
 * option at its default. Two options that set one thing (widthIndex, narrow, moduleMm;
 * text, noText) are refused together.
 */
export interface Options {
  /** The module (narrow element) of widthIndex + 2 dots: 0 to 200 (default 1: 3 dots). */
  widthIndex?: number | null;
  /** The module in dots: 2 to 202. */
  narrow?: number | null;
  /** The module in millimetres, rounded to whole dots at the dpi (at least 2): above 0, up to 100. */
  moduleMm?: number | null;
  /** Wide to narrow: "5:2", "2:1" or "3:1" (default), or 1, 2, 3. */
  ratio?: '5:2' | '2:1' | '3:1' | 1 | 2 | 3 | null;
  /** The optional check character (code39, itf, codabar). */
  check?: boolean | null;
  /** \F1..\F4 (FNC1-FNC4), \xHH (U+00HH), \t \n \r \e \G and \\ in the data (code128, ean128). */
  escapes?: boolean | null;
  /** GS1: lengths and characters only. */
  gs1Nocheck?: boolean | null;
  /** Code 39 full ASCII pairs. */
  fullAscii?: boolean | null;
  /** ITF's bearer bars: "frame", "bars" or "none" (default: the frame for ITF-14, else none). */
  bearer?: 'frame' | 'bars' | 'none' | null;
  /** Dots of the (shorter) bars, 1 to 10000; without it, the symbology's default. */
  height?: number | null;
  /** Modules left and right, 0 to 100. */
  quietZone?: number | null;
  /** The human-readable line (default true). */
  text?: boolean | null;
  /** No human-readable line. */
  noText?: boolean | null;
  /** Dots taken off every bar against ink spread, 0 to 1000. */
  barReduction?: number | null;
  /** A label outside GS1's table of sizes for its symbology is refused, not warned of. */
  compliant?: boolean | null;
  /** The printer's resolution, 10 to 10000 (default 203). */
  dpi?: number | null;
  /** 0, 90, 180 or 270 degrees clockwise. */
  rotate?: 0 | 90 | 180 | 270 | null;
  /** PNG and PBM: pixels a dot each way, 1 to 64. */
  scale?: number | null;
  /** PNG, SVG, PDF: the colour of the bars and text, "RRGGBB" or "#RRGGBB" (default "000000"). */
  fg?: string | null;
  /** PNG, SVG, PDF: the ground, "RRGGBB", "#RRGGBB" or "transparent" (default "FFFFFF"). */
  bg?: string | null;
  /** Printer jobs: the printer's language. */
  printer?: 'zpl' | 'epl' | 'tspl' | 'escpos' | null;
  /** Printer jobs: the label, "406x203" dots or "50x25mm". */
  label?: string | null;
  /** Printer jobs: the symbol's top left corner, "X,Y" dots. */
  origin?: string | null;
  /** Printer jobs: labels to print, 1 to 65535. */
  copies?: number | null;
  /** ESC/POS: cut after each label. */
  cut?: boolean | null;
}

/** An entry of the label library's option table. */
export interface OptionInfo {
  /** The JavaScript name, "widthIndex". */
  readonly name: string;
  /** The tool's and the service's name, "width-index". */
  readonly option: string;
  readonly type: 'flag' | 'int' | 'decimal' | 'choice' | 'size' | 'point' | 'colour';
  readonly low: number;
  readonly high: number;
  /** The values in words. */
  readonly values: string;
  /** The formats it applies to. */
  readonly formats: readonly Format[];
  /** The symbologies it applies to, by name. */
  readonly symbologies: readonly string[];
  /** What it sets, where two options set one thing ("the module"); null otherwise. */
  readonly sets: string | null;
  readonly default: string;
  readonly help: string;
}

/** The verdict of check(). */
export interface Verdict {
  ok: boolean;
  kind: 'data' | 'option' | 'output' | null;
  message: string;
  /** The data character at fault, from 1; 0 when none. */
  position: number;
  /** The option it is about, by its JavaScript name, or null. */
  option: string | null;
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
/** The library's verdict on the request, drawing nothing (the same checks as render and write). */
export function check(symbology: Symbology, data: string, options?: Options): Verdict;
/** The symbology's own name for a name as people type it ("EAN-13" is "ean13"), or null. */
export function symbologyName(name: string): string | null;
/** The label library's option table. */
export function options(): readonly OptionInfo[];

/** The core's protocol codes. */
export const protocols: Readonly<{
  code39: 0; itf: 1; upca: 2; upce: 3; ean13: 4; ean8: 5; codabar: 6; code128: 7; ean128: 8;
  postnet: 9; itfSum: 10; ean13Addon2: 11; ean13Addon5: 12; companion: 128;
}>;

/** A protocol code, or a symbology's name. */
export type Protocol = number | Symbology;

export function checkProtocol(protocol: number): boolean;
/**
 * The record's own filter, not the label's check: the characters of `input` the symbology
 * accepts into the core's record (Bcd_CheckData); `ok` when all were (and, with checkLength,
 * the record's length and the Codabar start/stop placement pass). The record holds what the
 * core encodes: EAN-13 12 digits (its check digit is computed), 'isbn' the EAN-13 record.
 * Characters above U+00FF are refused. check() gives render()'s verdict on the forms people type.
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
