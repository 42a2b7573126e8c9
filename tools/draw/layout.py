#!/usr/bin/python3
# Writes assets/layout.json: every control of the app on the 320 x 480 portrait stage, in stacking order.
# Run: /usr/bin/python3 tools/draw/layout.py   (positions here are the single source; edit them here)
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "layout.json")

NAVY = "#1D3557"
WHITE = "#FFFFFF"
MUTED = "#6B7C8F"
PANEL_TRAVEL = 395  # the record panel's controls rest this far below their place in the open panel

controls = []


def add(name, kind, x, y, w, h, **kw):
    c = {"name": name, "kind": kind, "x": x, "y": y, "width": w, "height": h}
    c.update(kw)
    controls.append(c)
    return c


def pic(name, image, x, y, w, h, **kw):
    return add(name, "picture", x, y, w, h, image="pictures/" + image, **kw)


def btn(name, image, x, y, w, h, **kw):
    return add(name, "button", x, y, w, h, image="pictures/" + image, **kw)


def shape(name, fill, x, y, w, h, **kw):
    return add(name, "shape", x, y, w, h, fill=fill, **kw)


def txt(name, text, x, y, w, h, size, color, **kw):
    kw.setdefault("font", "sans")
    return add(name, "text", x, y, w, h, text=text, text_color=color, font_size=size, **kw)


def label(name, text, x, y, w, h, size, color, **kw):
    """A label lying on a button: touches go through to the button beneath."""
    kw.setdefault("takes_touches", False)
    return txt(name, text, x, y, w, h, size, color, **kw)


def panel(y_open):
    return y_open + PANEL_TRAVEL


HIDDEN = {"visible": False}


def L(ro, fr, it, pt_br, pt_pt, sp):
    """A fixed label in the other languages (its "text" is the English one); RO_KZ reads RO."""
    return {"RO": ro, "FR": fr, "IT": it, "PT_BR": pt_br, "PT_PT": pt_pt, "SP": sp}


# Longer than "Log in": a blank ahead of each keeps it clear of the button's icon.
LOG_IN = L("   Autentificare", "   Connexion", "   Accedi", "   Entrar", "   Entrar", "   Iniciar sesión")
LOG_OUT = L("   Ieşire", "   Déconnexion", "   Esci", "   Sair", "   Sair", "   Cerrar sesión")

# ------------------------------------------------------------ 0: the backdrop (never moves)
pic("background_app", "background_app.svg", 0, 0, 320, 480, takes_touches=False)

# ------------------------------------------------------------ 1..32: the joke view (slid and hidden together)
group_start = len(controls)
shape("banc_score_green", "#006600", 22, 248, 276, 6, corner_radius=3, visible=False)
shape("banc_score_yellow", "#936E00", 22, 248, 276, 6, corner_radius=3, visible=False)
shape("banc_score_red", "#EC4141", 22, 248, 276, 6, corner_radius=3, visible=False)
pic("picture_author", "avatar_anonym.svg", 22, 148, 52, 52, corner_radius=26)
txt("text_banc_title", "", 84, 146, 214, 42, 16, NAVY, font="display", bold=True)
txt("text_author", "", 84, 189, 214, 18, 13, "#2D5286", bold=True)
txt("text_banc_date", "", 84, 207, 214, 16, 11, "#8A9BB0")
txt("text_banc_score", "", 22, 228, 276, 18, 13, "#006600", bold=True)
btn("button_sageata_left", "arrow_left.svg", 2, 42, 34, 34, hand_pointer=True, visible=False)
btn("button_play", "play.svg", 130, 264, 60, 60, hand_pointer=True)
btn("button_play_mouseover", "play_click.svg", 130, 264, 60, 60, **HIDDEN)
btn("button_pause", "pause.svg", 130, 264, 60, 60, hand_pointer=True, visible=False)
btn("button_pause_mouseover", "pause_click.svg", 130, 264, 60, 60, **HIDDEN)
shape("player_track", "#D3DCE6", 33, 344, 254, 4, corner_radius=2, takes_touches=False)
shape("progressBar", "#0088B6", 33, 344, 254, 4, corner_radius=2, scale_x=0, takes_touches=False)
pic("player_actual", "seek_knob.svg", 33, 342, 8, 8, takes_touches=False)
shape("hitbar", "#FFFFFF", 30, 330, 260, 30, alpha=0, hand_pointer=True, touch_children=False)
txt("text_ascultari", "", 33, 354, 180, 16, 11, MUTED, takes_touches=False)
txt("text_counter", "", 217, 354, 70, 16, 11, MUTED, align="right")
btn("button_vote_minus", "vote_minus.svg", 30, 272, 44, 44, hand_pointer=True, visible=False)
btn("button_vote_minus_click", "vote_minus_click.svg", 30, 272, 44, 44, **HIDDEN)
label("text_vote_minus", "", 78, 285, 44, 18, 15, NAVY, bold=True, visible=False)
btn("button_vote_plus", "vote_plus.svg", 246, 272, 44, 44, hand_pointer=True, visible=False)
btn("button_vote_plus_click", "vote_plus_click.svg", 246, 272, 44, 44, **HIDDEN)
label("text_vote_plus", "", 198, 285, 44, 18, 15, NAVY, bold=True, align="right", visible=False)
btn("button_report_inactive", "report_inactive.svg", 22, 374, 88, 30, hand_pointer=True)
btn("button_report", "report_armed.svg", 22, 374, 88, 30, hand_pointer=True, visible=False)
label("text_button_report", "Report", 44, 381, 62, 16, 12, "#999999", bold=True, align="center",
      texts=L("Raportează", "Signaler", "Segnala", "Denunciar", "Denunciar", "Denunciar"))
btn("button_like", "like.svg", 116, 374, 88, 30, hand_pointer=True)
label("text_button_like", "Like", 138, 381, 62, 16, 12, WHITE, bold=True, align="center",
      texts=L("Îmi place", "J'aime", "Mi piace", "Curtir", "Gosto", "Me gusta"))
btn("button_share", "share.svg", 210, 374, 88, 30, hand_pointer=True)
label("text_button_share", "Share", 232, 381, 62, 16, 12, WHITE, bold=True, align="center",
      texts=L("Distribuie", "Partager", "Condividi", "Enviar", "Partilhar", "Compartir"))
group = [c["name"] for c in controls[group_start:]]
assert len(group) == 32, len(group)

# ------------------------------------------------------------ the rest of the joke view (not slid)
txt("txt_banc_id", "", 70, 50, 180, 20, 13, NAVY, bold=True, align="center")
btn("button_ordonare", "goto.svg", 178, 420, 126, 30, hand_pointer=True)
label("text_sort", "go to last", 200, 427, 100, 16, 12, NAVY, bold=True, align="center")
btn("button_ear", "filter_ear.svg", 16, 418, 40, 34, hand_pointer=True)
btn("button_ear_click", "filter_ear_on.svg", 16, 418, 40, 34, hand_pointer=True, visible=False)
btn("button_score", "filter_best.svg", 62, 418, 40, 34, hand_pointer=True)
btn("button_score_click", "filter_best_on.svg", 62, 418, 40, 34, hand_pointer=True, visible=False)
btn("button_sageata_left_click", "arrow_left_click.svg", 2, 42, 34, 34, **HIDDEN)
btn("button_fblogin_vot", "fb_login.svg", 96, 226, 128, 28, hand_pointer=True, visible=False,
    text="Log in", text_color=WHITE, font="sans", font_size=13, bold=True, align="center",
    texts=LOG_IN)

# ------------------------------------------------------------ home screen (above the joke view)
for code in ("ro_kz", "ro", "en", "fr", "it", "pt_br", "pt_pt", "sp"):
    pic("background_radio_" + code, "home_%s.svg" % code, 0, 35, 320, 445, visible=False)
pic("header", "header.svg", 0, 0, 320, 35)
pic("logo", "logo.svg", 50, 143, 40, 40, visible=False)
pic("users_bar", "users_bar.svg", 311, 205, 6, 230, visible=False)
pic("main_author_separator", "author_separator.svg", 65, 232, 236, 2, visible=False, takes_touches=False)
btn("main_author_arrow", "author_arrow.svg", 140, 445, 40, 14, hand_pointer=True, visible=False)
btn("button_users_drag", "users_drag.svg", 257, 180, 63, 50, hand_pointer=True, visible=False)
btn("button_users_drag_click", "users_drag_click.svg", 250, 180, 70, 50, hand_pointer=True, visible=False)
btn("button_listen_one", "listen_one.svg", 210, 124, 104, 22, hand_pointer=True, visible=False)
label("text_button_listen_one", "", 38, 50, 100, 26, 11, "#444444", bold=True)
btn("button_play_radio", "radio_play.svg", 152, 44, 40, 40, hand_pointer=True, visible=False)
btn("button_stop_radio", "radio_stop.svg", 150, 44, 44, 40, hand_pointer=True, visible=False)
btn("button_like_radio", "like_radio.svg", 37, 3, 26, 28, hand_pointer=True, visible=False)
btn("button_share_radio", "share_radio.svg", 64, 3, 26, 28, hand_pointer=True, visible=False)

# ------------------------------------------------------------ shared top bar and the right arrow
pic("search_box", "search_box.svg", 100, 5, 214, 26, takes_touches=False)
add("text_search", "input", 110, 8, 178, 20, text="Search joke / joker", text_color=MUTED, font="sans",
    font_size=13, max_chars=35, wrap=False)
btn("button_menu", "menu_button.svg", -6, 4, 40, 28, hand_pointer=True)
btn("button_sageata_right", "arrow_right.svg", 284, 42, 34, 34, hand_pointer=True)
btn("button_sageata_right_click", "arrow_right_click.svg", 284, 42, 34, 34, **HIDDEN)

# ------------------------------------------------------------ the cover laid under the record panel
pic("grey_cover", "white.svg", -55, -16, 380, 591, visible=False)

# ------------------------------------------------------------ record panel, at rest below the stage
pic("footer", "footer.svg", 0, panel(165), 320, 315)
btn("button_movedown", "movedown.svg", 282, 172 + 560, 32, 28, hand_pointer=True)
pic("sound_monitor", "level_bar.svg", 120, 281, 40, 8, scale_x=0, visible=False, takes_touches=False)
btn("button_play_live", "play_live.svg", 59, panel(207), 64, 64, hand_pointer=True, visible=False)
btn("button_play_live_click", "play_live_click.svg", 59, panel(207), 64, 64, visible=False)
label("text_button_play_live", "Play", 59, panel(228), 64, 22, 12, WHITE, bold=True, align="center", visible=False)
btn("button_record", "record.svg", 226, 475, 64, 64, hand_pointer=True)
btn("button_record_click", "record_click.svg", 226, 475, 64, 64, visible=False)
label("text_button_record", "Rec", 226, 475 + 21, 64, 22, 14, WHITE, bold=True, align="center",
      texts=L("Înreg.", "Enr.", "Reg.", "Gravar", "Gravar", "Grabar"))
label("text_potriveste_vocea", "Adjust your voice", 16, panel(304), 124, 18, 11, NAVY, bold=True)
btn("button_slider", "slider_knob.svg", 145, panel(300), 24, 24)
btn("button_slider_click", "slider_knob_click.svg", 145, panel(300), 24, 24, visible=False)
shape("button_slider_square", "#FFFFFF", 130, panel(294), 54, 36, alpha=0, hand_pointer=True, touch_children=False)
label("text_alege_fundal", "Background music", 16, panel(346), 124, 18, 11, NAVY, bold=True)
NOTE_X = (145, 183, 221, 259)
for k, x in enumerate(NOTE_X, 1):
    pic("button_backgr_nota_%d" % k, "nota_place.svg", x, panel(338), 32, 32)
for k, x in enumerate(NOTE_X, 1):
    btn("button_nota_%d" % k, "nota_%d.svg" % k, x, panel(338), 32, 32, hand_pointer=True)
pic("button_nota_click", "nota_click.svg", NOTE_X[0], panel(338), 32, 32)
label("text_nota_click", "1", NOTE_X[0] + 4, panel(345), 24, 18, 13, WHITE, bold=True, align="center")
# The title's label has room for two lines of a longer language beside its field.
txt("text_titlu_banc", "Joke title", 16, panel(388), 80, 24, 11, NAVY, bold=True)
add("text_input_title", "input", 100, panel(382), 204, 28, text="", text_color=NAVY, font="sans", font_size=13,
    max_chars=35, wrap=False)
btn("button_fblogin", "fb_login.svg", 16, panel(420), 150, 34, hand_pointer=True,
    text="Log in", text_color=WHITE, font="sans", font_size=13, bold=True, align="center",
    texts=LOG_IN)
btn("button_fblogout", "fb_logout.svg", 16, panel(420), 150, 34, hand_pointer=True, visible=False,
    text="Log out", text_color=WHITE, font="sans", font_size=13, bold=True, align="center",
    texts=LOG_OUT)
btn("button_trimite", "send.svg", 173, panel(420), 131, 34, hand_pointer=True)
btn("button_trimite_click", "send_click.svg", 173, panel(420), 131, 34, visible=False)
label("text_button_trimite", "Send", 179, panel(428), 119, 20, 15, WHITE, bold=True, align="center")
txt("text_voce", "Voice", 16, 900, 120, 18, 11, NAVY, bold=True, visible=False,
    texts=L("Voce", "Voix", "Voce", "Voz", "Voz", "Voz"))
txt("text_voice_labels", "normal                thin", 145, 920, 150, 14, 10, MUTED, visible=False)

# ------------------------------------------------------------ the closed panel's handle and its prompt
btn("footer_off", "footer_off.svg", 0, 460, 320, 20, hand_pointer=True)
btn("footer_off_main", "footer_off.svg", 0, 460, 320, 20, hand_pointer=True, visible=False)
label("text_stii_banc", "Do you know a good joke?", 0, 456, 320, 24, 21, WHITE, font="display", bold=True,
      align="center", wrap=False)
label("text_intreaga_tara", "", 0, 536, 320, 20, 12, WHITE, bold=True, align="center", visible=False)

# ------------------------------------------------------------ side menu (closed: hidden at its joke-view places)
pic("background_menu", "menu_background.svg", 0, 0, 320, 360, visible=False)
# Ends before the not-listened button, which sits 80 px left of the edition's best-of button.
txt("text_filter_menu", "Filter jokes", 14, 29, 136, 20, 15, WHITE, bold=True, visible=False)
btn("button_ear_menu", "menu_ear.svg", 168, 11, 70, 30, hand_pointer=True, visible=False)
btn("button_ear_click_menu", "menu_ear_on.svg", 168, 11, 70, 30, hand_pointer=True, visible=False)
label("text_ear_menu", "Not listened", 168, 42, 70, 26, 11, "#CCCCCC", align="center", visible=False)
btn("button_score_menu", "menu_best.svg", 248, 11, 70, 30, hand_pointer=True, visible=False)
btn("button_score_click_menu", "menu_best_on.svg", 248, 11, 70, 30, hand_pointer=True, visible=False)
label("text_score_menu", "Best of", 248, 42, 70, 26, 11, "#CCCCCC", align="center", visible=False)
txt("text_country_menu", "Listen jokes from other countries", 14, 100, 176, 34, 12, WHITE, visible=False)
txt("button_country_menu", "\n" + " " * 45 + "EN", 14, 77, 296, 44, 14, "#FFE362", bold=True, wrap=False,
    hand_pointer=True, visible=False)
txt("text_login_menu", "Authentication", 14, 170, 150, 20, 15, WHITE, bold=True, visible=False)
btn("button_fblogin_menu", "fb_login.svg", 170, 168, 136, 30, hand_pointer=True, visible=False,
    text="Log in", text_color=WHITE, font="sans", font_size=13, bold=True, align="center",
    texts=LOG_IN)
btn("button_fblogout_menu", "fb_logout.svg", 170, 168, 136, 30, hand_pointer=True, visible=False,
    text="Log out", text_color=WHITE, font="sans", font_size=13, bold=True, align="center",
    texts=LOG_OUT)
label("text_like_page_menu", "Like Grentu on FB and you'll know when new jokes are added", 14, 230, 200, 56, 11,
      WHITE, visible=False)
btn("button_like_menu", "menu_like.svg", 216, 222, 90, 30, hand_pointer=True, visible=False,
    text="   Like", text_color=WHITE, font="sans", font_size=12, bold=True, align="center",
    texts=L("   Îmi place", "   J'aime", "   Mi piace", "   Curtir", "   Gosto", "   Me gusta"))

# ------------------------------------------------------------ terms of use (carried by the layout, closed)
txt("text_termeni", "Jokes told here are the tellers' own. By publishing a joke you agree that it may be played to "
    "every listener of this edition and shared on its page. Jokes that insult people or break the law are "
    "removed when reported.", 24, 70, 272, 300, 12, NAVY, visible=False)
txt("text_inchide_termeni", "Close", 24, 400, 272, 24, 14, "#0088B6", bold=True, align="center", visible=False)

# ------------------------------------------------------------ edition splash screens
for code in ("ro", "ro_kz", "en", "fr", "it", "pt_br", "pt_pt", "sp"):
    pic("welcome_screen_" + code, "splash_%s.svg" % code, 0, 0, 320, 480, visible=False)

# ------------------------------------------------------------ welcome list (its cover is also the boot screen)
pic("white_cover", "white_cover.svg", 0, 0, 320, 480)
LANGS = [("english", "en"), ("spanish", "sp"), ("french", "fr"), ("italian", "it"),
         ("portuguese_br", "pt_br"), ("portuguese_pt", "pt_pt"), ("romanian", "ro")]
for i, (suffix, _) in enumerate(LANGS):
    btn("button_" + suffix, "language_%s.svg" % suffix, 20, 96 + 54 * i, 280, 48, hand_pointer=True, visible=False)
for i, (_, code) in enumerate(LANGS):
    label("text_count_jokes_" + code, "", 76, 96 + 54 * i + 27, 180, 16, 12, MUTED, visible=False)
txt("button_romanian_kz", "Pivolt KZ", 20, 470, 280, 10, 8, MUTED, visible=False)

# ------------------------------------------------------------ the message field, over everything
label("info", "", 16, 81, 288, 80, 13, "#0088B6", align="center")

doc = {
    "comment": "Generated by tools/draw/layout.py. Array order is stacking order (index 0 bottom-most). "
               "Record-panel controls rest 395 px below their place in the open panel (the close button 560).",
    "joke_view_group": group,
    "stage": {"width": 320, "height": 480, "background": "#EAF0F6"},
    "fonts": {"sans": "DejaVu Sans", "display": "Comic Neue Bold (embedded bold display font)"},
    "controls": controls,
}

names = [c["name"] for c in controls]
assert len(names) == len(set(names)), "duplicate control name"
by = {c["name"]: c for c in controls}
# pressed twins lie exactly over their idle control
TWINS = [("button_play", "button_play_mouseover"), ("button_pause", "button_pause_mouseover"),
         ("button_record", "button_record_click"), ("button_play_live", "button_play_live_click"),
         ("button_trimite", "button_trimite_click"), ("button_vote_plus", "button_vote_plus_click"),
         ("button_vote_minus", "button_vote_minus_click"), ("button_sageata_left", "button_sageata_left_click"),
         ("button_sageata_right", "button_sageata_right_click"), ("button_slider", "button_slider_click"),
         ("button_ear", "button_ear_click"), ("button_score", "button_score_click"),
         ("button_ear_menu", "button_ear_click_menu"), ("button_score_menu", "button_score_click_menu"),
         ("button_report_inactive", "button_report"), ("button_fblogin", "button_fblogout"),
         ("button_fblogin_menu", "button_fblogout_menu"), ("button_play", "button_pause")]
for a, b in TWINS:
    assert all(by[a][k] == by[b][k] for k in ("x", "y", "width", "height")), (a, b)
# the open panel: footer top where the cover above it ends (y -426 + its height)
assert by["footer"]["y"] - PANEL_TRAVEL == -426 + by["grey_cover"]["height"]
assert by["button_slider"]["y"] - PANEL_TRAVEL == 300 and by["button_slider"]["x"] == 145
assert by["button_slider_square"]["x"] == by["button_slider"]["x"] - 15
assert by["text_nota_click"]["x"] == by["button_nota_click"]["x"] + 4
assert by["player_actual"]["x"] == 33 and by["hitbar"]["x"] == 30 and by["hitbar"]["width"] == 260

with open(OUT, "w", encoding="utf-8") as f:
    f.write("{\n")
    for key in ("comment", "joke_view_group", "stage", "fonts"):
        f.write("  %s: %s,\n" % (json.dumps(key), json.dumps(doc[key], ensure_ascii=False)))
    f.write('  "controls": [\n')
    f.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in controls))
    f.write("\n  ]\n}\n")
print("wrote %d controls to %s" % (len(controls), os.path.normpath(OUT)))
