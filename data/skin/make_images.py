#!/usr/bin/env python3
"""Writes the skin's SVG images into images/. Run after changing an icon here;
the generated files are committed so the build needs no Python."""

import os

BLUE = "#2F7CF6"
DARK = "#33404D"
GREY = "#8A97A6"
LIGHT = "#D3DCE6"
RED = "#E5484D"
GREEN = "#30A46C"
ORANGE = "#F59E0B"
WHITE = "#FFFFFF"


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')


def stroke(colour, width=1.6):
    return f'fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"'


# Glyphs drawn in a 24 x 24 box; scaled into each image's own size.
def person(c):
    return f'<circle cx="12" cy="8" r="4" fill="{c}"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7z" fill="{c}"/>'


def crown(c):
    return f'<path d="M3 18 L5 7 L9.5 12 L12 5 L14.5 12 L19 7 L21 18 Z" fill="{c}"/>'


def phone(c):
    return f'<path d="M6 3h4l1.5 5-2.5 1.5a11 11 0 0 0 5.5 5.5L16 12.5l5 1.5v4a2 2 0 0 1-2 2A17 17 0 0 1 4 5a2 2 0 0 1 2-2z" fill="{c}"/>'


def mobile(c):
    return f'<rect x="7" y="2.5" width="10" height="19" rx="2" fill="{c}"/><rect x="9" y="5" width="6" height="12" fill="{WHITE}"/>'


def microphone(c):
    return (f'<rect x="9" y="3" width="6" height="11" rx="3" fill="{c}"/>'
            f'<path d="M6 11a6 6 0 0 0 12 0M12 17v4M8.5 21h7" {stroke(c, 1.8)}/>')


def speaker(c):
    return (f'<path d="M4 9h4l5-4v14l-5-4H4z" fill="{c}"/>'
            f'<path d="M16 8.5a5 5 0 0 1 0 7M18.5 6a8.5 8.5 0 0 1 0 12" {stroke(c, 1.8)}/>')


def slash(c=RED):
    return f'<path d="M4 4 L20 20" {stroke(c, 2.2)}/>'


def camera(c, filled=True):
    body = f'<rect x="2.5" y="6.5" width="13" height="11" rx="2" fill="{c}"/><path d="M16 10.5l5.5-3v9l-5.5-3z" fill="{c}"/>'
    if not filled:
        body = (f'<rect x="2.5" y="6.5" width="13" height="11" rx="2" {stroke(c, 1.6)}/>'
                f'<path d="M16 10.5l5.5-3v9l-5.5-3z" {stroke(c, 1.6)}/>')
    return body


def hand(c):
    return (f'<path d="M8 12V5.5a1.5 1.5 0 0 1 3 0V11V4a1.5 1.5 0 0 1 3 0v7V5.5a1.5 1.5 0 0 1 3 0V14'
            f'c0 4-2.5 7-6 7s-5-2-6.5-4.5L3 13a1.5 1.5 0 0 1 2.5-1.5L8 14z" fill="{c}"/>')


def presenter(c):
    return (f'<rect x="3" y="3" width="18" height="12" rx="1.5" {stroke(c, 1.8)}/>'
            f'<path d="M12 15v5M8 21h8M7 11l3-3 2.5 2.5L17 6" {stroke(c, 1.8)}/>')


def pointer(c):
    return f'<path d="M6 3 L6 19 L10 15 L13 21 L15.5 20 L12.5 14 L18 14 Z" fill="{c}"/>'


def gear(c):
    return (f'<circle cx="12" cy="12" r="3.2" {stroke(c, 1.8)}/>'
            f'<path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1" {stroke(c, 1.8)}/>')


def layout(c):
    return f'<rect x="3" y="4" width="18" height="16" rx="2" {stroke(c, 1.8)}/><path d="M10 4v16M10 12h11" {stroke(c, 1.8)}/>'


def globe(c):
    return (f'<circle cx="12" cy="12" r="9" {stroke(c, 1.6)}/>'
            f'<path d="M3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18" {stroke(c, 1.4)}/>')


def music(c):
    return f'<path d="M9 17V5l11-2v12" {stroke(c, 1.8)}/><circle cx="6.5" cy="17.5" r="2.8" fill="{c}"/><circle cx="17.5" cy="15" r="2.8" fill="{c}"/>'


def chat(c):
    return f'<path d="M4 5h16v11H10l-5 4v-4H4z" {stroke(c, 1.8)}/><path d="M8 9.5h8M8 12.5h5" {stroke(c, 1.6)}/>'


def font_glyph(c):
    return f'<path d="M5 19L11 4h2l6 15M7.5 13.5h9" {stroke(c, 2)}/>'


def search(c):
    return f'<circle cx="10.5" cy="10.5" r="6" {stroke(c, 2)}/><path d="M15 15l5.5 5.5" {stroke(c, 2.2)}/>'


def cross(c):
    return f'<path d="M6 6l12 12M18 6L6 18" {stroke(c, 2)}/>'


def check_mark(c):
    return f'<path d="M5 12.5l4.5 4.5L19 7.5" {stroke(c, 2.4)}/>'


def adjust(c):
    return (f'<path d="M4 7h10M18 7h2M4 17h2M10 17h10" {stroke(c, 1.8)}/>'
            f'<circle cx="16" cy="7" r="2.2" {stroke(c, 1.8)}/><circle cx="8" cy="17" r="2.2" {stroke(c, 1.8)}/>')


def zoom_in(c):
    return f'<path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5" {stroke(c, 1.8)}/><rect x="8" y="8" width="8" height="8" rx="1" fill="{c}"/>'


def zoom_out(c):
    return f'<path d="M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5" {stroke(c, 1.8)}/>'


def full_screen(c):
    return f'<path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5M8 8l3 3M16 8l-3 3M8 16l3-3M16 16l-3-3" {stroke(c, 1.8)}/>'


def arrow(c, direction):
    paths = {"up": "M12 5l7 10H5z", "down": "M12 19L5 9h14z", "left": "M5 12l10-7v14z", "right": "M19 12L9 5v14z"}
    return f'<path d="{paths[direction]}" fill="{c}"/>'


def zoom_plus(c, plus):
    sign = "M9 12h6M12 9v6" if plus else "M9 12h6"
    return f'<circle cx="12" cy="12" r="8" {stroke(c, 1.8)}/><path d="{sign}" {stroke(c, 1.8)}/>'


def folder_open(c):
    return f'<path d="M3 6.5a1.5 1.5 0 0 1 1.5-1.5H9l2 2h8.5A1.5 1.5 0 0 1 21 8.5V18a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18z" fill="{c}"/>'


def play(c):
    return f'<path d="M8 5l11 7-11 7z" fill="{c}"/>'


def pause(c):
    return f'<rect x="6.5" y="5" width="4" height="14" rx="1" fill="{c}"/><rect x="13.5" y="5" width="4" height="14" rx="1" fill="{c}"/>'


def stop(c):
    return f'<rect x="6" y="6" width="12" height="12" rx="1.5" fill="{c}"/>'


def scissors_frame(c):
    return f'<rect x="3" y="3" width="18" height="18" rx="2" {stroke(c, 1.6)} stroke-dasharray="3 2"/>'


def document(c, label):
    return (f'<path d="M5 2.5h9.5l4.5 4.5v14.5H5z" fill="{c}"/><path d="M14.5 2.5V7H19" fill="{WHITE}" opacity="0.5"/>'
            f'<text x="12" y="18" font-family="DejaVu Sans, sans-serif" font-size="7" font-weight="bold" '
            f'text-anchor="middle" fill="{WHITE}">{label}</text>')


def board(c):
    return f'<rect x="3" y="4" width="18" height="13" rx="1.5" fill="{c}"/><path d="M8 21l4-4 4 4" {stroke(c, 1.6)}/><path d="M6 13l4-4 3 3 5-5" {stroke(WHITE, 1.6)}/>'


def image_doc(c):
    return f'<rect x="3" y="4" width="18" height="16" rx="2" fill="{c}"/><circle cx="8.5" cy="9" r="2" fill="{WHITE}"/><path d="M4 18l5-5 3 3 4-4 4 4v2H4z" fill="{WHITE}" opacity="0.85"/>'


def film(c):
    return f'<rect x="3" y="5" width="18" height="14" rx="2" fill="{c}"/><path d="M10 9l5 3-5 3z" fill="{WHITE}"/>'


def applychair(c):
    return crown(c) + f'<circle cx="18.5" cy="18.5" r="4.5" fill="{WHITE}"/><path d="M18.5 16v5M16 18.5h5" {stroke(BLUE, 1.6)}/>'


def logo():
    return (f'<rect x="1" y="1" width="30" height="30" rx="8" fill="{BLUE}"/>'
            f'<rect x="7" y="10" width="12" height="12" rx="2.5" fill="{WHITE}"/><path d="M20 14l6-3.5v11L20 18z" fill="{WHITE}"/>')


def glyph(width, height, body, box=24):
    scale = min(width, height) / box
    dx = (width - box * scale) / 2
    dy = (height - box * scale) / 2
    return svg(width, height, f'<g transform="translate({dx:.2f} {dy:.2f}) scale({scale:.4f})">{body}</g>')


def check_box(ticked, enabled):
    fill = (BLUE if enabled else GREY) if ticked else WHITE
    edge = (BLUE if enabled else LIGHT) if ticked else (GREY if enabled else LIGHT)
    body = f'<rect x="0.75" y="0.75" width="14.5" height="14.5" rx="3" fill="{fill}" stroke="{edge}" stroke-width="1.5"/>'
    if ticked:
        body += f'<path d="M4 8.2l2.8 2.8L12 5.6" {stroke(WHITE, 2)}/>'
    return svg(16, 16, body)


def radio_box(ticked):
    body = f'<circle cx="8" cy="8" r="7.2" fill="{WHITE}" stroke="{BLUE if ticked else GREY}" stroke-width="1.5"/>'
    if ticked:
        body += f'<circle cx="8" cy="8" r="3.6" fill="{BLUE}"/>'
    return svg(16, 16, body)


def plate(colour, edge):
    # Button faces; drawn stretched over a button, so kept free of corners that would distort.
    return svg(24, 24, f'<rect x="0.5" y="0.5" width="23" height="23" fill="{colour}" stroke="{edge}"/>')


IMAGES = {
    "check_off": check_box(False, True),
    "check_on": check_box(True, True),
    "check_off_disabled": check_box(False, False),
    "check_on_disabled": check_box(True, False),
    "radio_off": radio_box(False),
    "radio_on": radio_box(True),
    "button_down": plate("#D2E3FC", "#A9C7F7"),
    "button_normal": plate("#FFFFFF", "#D3DCE6"),
    "close": glyph(16, 16, cross(DARK)),
    "close_small": glyph(12, 12, cross(GREY)),
    "video_adjust": glyph(16, 16, adjust(WHITE)),
    "video_zoom_in": glyph(16, 16, zoom_in(WHITE)),
    "video_zoom_out": glyph(16, 16, zoom_out(WHITE)),
    "video_full": glyph(16, 16, full_screen(WHITE)),
    "video_close": glyph(16, 16, cross(WHITE)),
    "media_open": glyph(20, 20, folder_open(BLUE)),
    "media_play": glyph(20, 20, play(BLUE)),
    "media_pause": glyph(20, 20, pause(BLUE)),
    "media_stop": glyph(20, 20, stop(BLUE)),
    "mic": glyph(20, 20, microphone(DARK)),
    "mic_off": glyph(20, 20, microphone(GREY) + slash()),
    "speaker": glyph(20, 20, speaker(DARK)),
    "speaker_off": glyph(20, 20, speaker(GREY) + slash()),
    "camera_up": glyph(16, 16, arrow(DARK, "up")),
    "camera_down": glyph(16, 16, arrow(DARK, "down")),
    "camera_left": glyph(16, 16, arrow(DARK, "left")),
    "camera_right": glyph(16, 16, arrow(DARK, "right")),
    "camera_far": glyph(16, 16, zoom_plus(DARK, False)),
    "camera_near": glyph(16, 16, zoom_plus(DARK, True)),
    "text_chat": glyph(20, 20, chat(DARK)),
    "font": glyph(20, 20, font_glyph(DARK)),
    "search": glyph(20, 20, search(DARK)),
    "tool_apply_chairman": glyph(20, 20, applychair(BLUE)),
    "tool_layout": glyph(20, 20, layout(BLUE)),
    "tool_chairman": glyph(20, 20, crown(ORANGE)),
    "tool_setting": glyph(20, 20, gear(BLUE)),
    "tool_language": glyph(20, 20, globe(BLUE)),
    "tool_music": glyph(20, 20, music(BLUE)),
    "tool_apply_speak": glyph(20, 20, hand(BLUE)),
    "tool_speaking": glyph(20, 20, microphone(GREEN)),
    "tool_speak_pending": glyph(20, 20, hand(ORANGE)),
    "tool_presenter_apply": glyph(20, 20, presenter(BLUE)),
    "tool_presenter_pending": glyph(20, 20, presenter(ORANGE)),
    "tool_presenter_active": glyph(20, 20, presenter(GREEN)),
    "capture_ok": glyph(16, 16, check_mark(GREEN)),
    "capture_cancel": glyph(16, 16, cross(RED)),
    "user_chairman": glyph(18, 20, crown(ORANGE)),
    "user_telephone": glyph(18, 20, phone(GREY)),
    "user_apply_main_speaker": glyph(18, 20, presenter(ORANGE)),
    "user_main_speaker": glyph(18, 20, presenter(GREEN)),
    "user_ordinary": glyph(18, 20, person(BLUE)),
    "user_mobile": glyph(17, 19, mobile(GREY)),
    "user_side": glyph(18, 20, person(GREY)),
    "user_data_control": glyph(18, 20, pointer(GREEN)),
    "user_data_operate": glyph(18, 20, pointer(BLUE)),
    "user_data_apply": glyph(18, 20, pointer(ORANGE)),
    "user_wait_speak": glyph(18, 20, hand(ORANGE)),
    "user_speak": glyph(18, 20, microphone(GREEN)),
    "user_camera": glyph(18, 20, camera(GREY, False)),
    "user_camera_open": glyph(18, 20, camera(BLUE)),
    "doc_whiteboard": glyph(16, 16, board(BLUE)),
    "doc_pdf": glyph(16, 16, document("#D93F3F", "PDF")),
    "doc_ppt": glyph(16, 16, document("#E8703A", "P")),
    "doc_txt": glyph(16, 16, document(GREY, "T")),
    "doc_word": glyph(16, 16, document("#2B6CD9", "W")),
    "doc_excel": glyph(16, 16, document("#22894C", "X")),
    "doc_image": glyph(16, 16, image_doc("#8E5BD9")),
    "doc_video": glyph(16, 16, film("#D9468E")),
    "doc_open": glyph(15, 16, folder_open(BLUE)),
    "doc_delete": glyph(15, 16, cross(RED)),
    "logo": svg(32, 32, logo()),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")
    os.makedirs(folder, exist_ok=True)
    for name, text in IMAGES.items():
        with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as out:
            out.write(text)
    print(f"{len(IMAGES)} images written to {folder}")
