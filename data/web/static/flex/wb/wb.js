// The whiteboard movie: draws the whiteboard and the document pages, and
// talks to its host through flashExternal (ExternalInterface XML).
//
// Drawing records, sent with "OnWBChange" and received with "OnShapeChange":
//   {eventType: "shapeAdd"|"shapeDel"|"pageClear", m_FileID, m_curPageNum,
//    shapeID, shape: {kind, colour (COLORREF 0x00BBGGRR), width, points, text}}
// points are x, y pairs flattened, each coordinate 0..10000 of the page.
(function () {
    'use strict';

    var SCALE = 10000;
    // A peer's record past these bounds is damaged or hostile: ignored.
    var MAX_POINTS = 4000;
    var MAX_TEXT = 500;
    var MAX_WIDTH = 50;
    // The laser pointer reports at most ten times a second.
    var LASER_INTERVAL_MS = 100;

    var TEXTS = {
        en_US: {pen: 'Pen', line: 'Line', rect: 'Rectangle', ellipse: 'Ellipse', text: 'Text', eraser: 'Eraser',
                laser: 'Pointer', clear: 'Clear', zoom: 'Zoom', open: 'Open', operate: 'Request operate',
                screen: 'Screenshot', max: 'Full screen', restore: 'Exit full screen', page: 'Page', prompt: 'Text:'},
        zh_CN: {pen: '画笔', line: '直线', rect: '矩形', ellipse: '椭圆', text: '文字', eraser: '橡皮',
                laser: '指示', clear: '清除', zoom: '缩放', open: '打开', operate: '申请操作',
                screen: '截屏', max: '全屏', restore: '退出全屏', page: '页', prompt: '文字:'},
        zh_TW: {pen: '畫筆', line: '直線', rect: '矩形', ellipse: '橢圓', text: '文字', eraser: '橡皮',
                laser: '指示', clear: '清除', zoom: '縮放', open: '打開', operate: '申請操作',
                screen: '截屏', max: '全屏', restore: '退出全屏', page: '頁', prompt: '文字:'},
        ja_JP: {pen: 'ペン', line: '直線', rect: '四角', ellipse: '楕円', text: '文字', eraser: '消しゴム',
                laser: 'ポインタ', clear: '消去', zoom: '拡大', open: '開く', operate: '操作を申請',
                screen: 'スクリーンショット', max: '全画面', restore: '全画面を終了', page: 'ページ', prompt: '文字:'}
    };

    var board = document.getElementById('board');
    // Opaque: the page is always painted white first, and an opaque canvas is
    // cheaper for the compositor to put on the screen.
    var ctx = board.getContext('2d', {alpha: false});
    var stage = document.getElementById('stage');

    var state = {
        userId: 0, name: '', server: '', locale: 'en_US',
        control: 0, operate: 0, canOpen: false,
        doc: null, tool: 'pen', zoom: 1,
        shapes: {},           // "fileId/page" -> array of shapes in order
        images: {},           // page address -> Image
        laser: null, lastLaser: 0, counter: 0
    };

    function key(fileId, page) { return String(fileId) + '/' + String(page); }
    function canDraw() { return state.control === 1 || state.operate === 1; }
    function texts() { return TEXTS[state.locale] || TEXTS.en_US; }

    function colourToCss(colour) {
        var c = Number(colour) >>> 0;
        var r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
        return 'rgb(' + r + ',' + g + ',' + b + ')';
    }
    function cssToColour(hex) {
        var v = parseInt(hex.slice(1), 16);
        return ((v & 255) << 16) | (v & 0xff00) | ((v >> 16) & 255);
    }

    function pageAddress(doc, page) {
        var base = state.server ? state.server.replace(/\/+$/, '') : location.origin;
        return base + '/' + encodeURIComponent(String(doc.m_NewFileName)) + '/' + page + '.png';
    }
    function loadImage(address) {
        if (!state.images[address]) {
            var image = new Image();
            image.onload = draw;
            image.src = address;
            state.images[address] = image;
        }
        return state.images[address];
    }

    function px(v, size) { return v * size / SCALE; }

    function drawShape(s) {
        var w = board.width, h = board.height, p = s.points;
        ctx.strokeStyle = colourToCss(s.colour);
        ctx.fillStyle = ctx.strokeStyle;
        ctx.lineWidth = s.width;
        ctx.lineCap = 'round';
        ctx.lineJoin = 'round';
        if (s.kind === 'text') {
            ctx.font = (12 + 2 * s.width) + 'px sans-serif';
            // Canvas text: a peer's text is never markup.
            ctx.fillText(String(s.text), px(p[0], w), px(p[1], h));
            return;
        }
        ctx.beginPath();
        if (s.kind === 'pen' || s.kind === 'line') {
            ctx.moveTo(px(p[0], w), px(p[1], h));
            for (var i = 2; i + 1 < p.length; i += 2) ctx.lineTo(px(p[i], w), px(p[i + 1], h));
        } else if (s.kind === 'rect') {
            ctx.rect(px(p[0], w), px(p[1], h), px(p[2] - p[0], w), px(p[3] - p[1], h));
        } else if (s.kind === 'ellipse') {
            var cx = px((p[0] + p[2]) / 2, w), cy = px((p[1] + p[3]) / 2, h);
            ctx.ellipse(cx, cy, Math.abs(px(p[2] - p[0], w)) / 2, Math.abs(px(p[3] - p[1], h)) / 2, 0, 0, 2 * Math.PI);
        }
        ctx.stroke();
    }

    function draw() {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.fillStyle = '#fff';
        ctx.fillRect(0, 0, board.width, board.height);
        var doc = state.doc;
        if (!doc) return;
        var page = Number(doc.m_curPageNum) || 1;
        if (Number(doc.m_FileID) !== 0 && doc.m_NewFileName) {
            var image = loadImage(pageAddress(doc, page));
            if (image.complete && image.naturalWidth) ctx.drawImage(image, 0, 0, board.width, board.height);
        }
        var list = state.shapes[key(doc.m_FileID, page)] || [];
        for (var i = 0; i < list.length; ++i) drawShape(list[i].shape);
        if (state.drag) drawShape(state.drag.shape);
        if (state.laser) {
            ctx.fillStyle = 'rgba(255,0,0,0.8)';
            ctx.beginPath();
            ctx.arc(px(state.laser[0], board.width), px(state.laser[1], board.height), 6, 0, 2 * Math.PI);
            ctx.fill();
        }
        document.getElementById('page').textContent =
            texts().page + ' ' + page + '/' + (Number(doc.m_PageCount) || 1);
    }

    function validShape(s) {
        if (!s || typeof s !== 'object') return false;
        if (['pen', 'line', 'rect', 'ellipse', 'text'].indexOf(s.kind) < 0) return false;
        if (!Array.isArray(s.points) || s.points.length < 2 || s.points.length > 2 * MAX_POINTS) return false;
        for (var i = 0; i < s.points.length; ++i) {
            var v = s.points[i];
            if (typeof v !== 'number' || !isFinite(v) || v < 0 || v > SCALE) return false;
        }
        if (typeof s.width !== 'number' || s.width < 1 || s.width > MAX_WIDTH) return false;
        if (s.text !== undefined && s.text !== null && String(s.text).length > MAX_TEXT) return false;
        return true;
    }

    // One change, from this movie or a peer's; false when it was refused.
    function apply(record) {
        if (!record || typeof record !== 'object') return false;
        var k = key(record.m_FileID, record.m_curPageNum);
        var list = state.shapes[k] || (state.shapes[k] = []);
        if (record.eventType === 'shapeAdd') {
            if (!validShape(record.shape) || list.length >= 10000) return false;
            list.push({id: String(record.shapeID), shape: record.shape});
        } else if (record.eventType === 'shapeDel') {
            state.shapes[k] = list.filter(function (s) { return s.id !== String(record.shapeID); });
        } else if (record.eventType === 'pageClear') {
            state.shapes[k] = [];
        } else {
            return false;
        }
        return true;
    }

    function onPageShown(record) {
        var d = state.doc;
        return !!d && Number(record.m_FileID) === d.m_FileID && Number(record.m_curPageNum) === (d.m_curPageNum || 1);
    }

    // A peer's change as the screen shows it. An added shape goes on top of
    // what is drawn: redrawing the page for every shape a peer draws grows
    // with the page and holds the page's thread. A change to another page
    // shows nothing now.
    function showChange(record) {
        if (!onPageShown(record)) return;
        if (record.eventType === 'shapeAdd' && !state.drag && !state.laser) {
            drawShape(record.shape);
            return;
        }
        draw();
    }

    function send(record) {
        if (apply(record)) {
            draw();
            flashExternal.call('OnWBChange', record);
        }
    }

    function point(event) {
        var r = board.getBoundingClientRect();
        var x = Math.round((event.clientX - r.left) * SCALE / r.width);
        var y = Math.round((event.clientY - r.top) * SCALE / r.height);
        return [Math.max(0, Math.min(SCALE, x)), Math.max(0, Math.min(SCALE, y))];
    }

    function newShapeId() { state.counter += 1; return state.userId + '-' + Date.now() + '-' + state.counter; }

    function record(eventType, shape, shapeId) {
        return {eventType: eventType, m_FileID: Number(state.doc.m_FileID), m_curPageNum: Number(state.doc.m_curPageNum) || 1,
                shapeID: shapeId || '', shape: shape || null};
    }

    function hitShape(p) {
        var list = state.shapes[key(state.doc.m_FileID, state.doc.m_curPageNum)] || [];
        for (var i = list.length - 1; i >= 0; --i) {
            var pts = list[i].shape.points;
            for (var j = 0; j + 1 < pts.length; j += 2) {
                if (Math.abs(pts[j] - p[0]) < 150 && Math.abs(pts[j + 1] - p[1]) < 150) return list[i].id;
            }
        }
        return null;
    }

    board.addEventListener('pointerdown', function (event) {
        if (!state.doc) return;
        var p = point(event);
        if (state.tool === 'laser') { state.laserOn = true; laserMove(p); return; }
        if (!canDraw()) return;
        if (state.tool === 'eraser') {
            var id = hitShape(p);
            if (id) send(record('shapeDel', null, id));
            return;
        }
        var colour = cssToColour(document.getElementById('colour').value);
        var width = Number(document.getElementById('width').value);
        if (state.tool === 'text') {
            var text = window.prompt(texts().prompt, '');
            if (text) send(record('shapeAdd', {kind: 'text', colour: colour, width: width, points: p, text: text.slice(0, MAX_TEXT)}, newShapeId()));
            return;
        }
        try {
            board.setPointerCapture(event.pointerId);
        } catch (e) {
            // A pointer the browser does not track (a synthetic one) is not captured.
        }
        state.drag = {shape: {kind: state.tool, colour: colour, width: width, points: p.concat(p), text: ''}};
    });
    board.addEventListener('pointermove', function (event) {
        var p = point(event);
        if (state.laserOn) { laserMove(p); return; }
        if (!state.drag) return;
        var s = state.drag.shape;
        if (s.kind === 'pen') {
            if (s.points.length < 2 * MAX_POINTS) s.points.push(p[0], p[1]);
        } else {
            s.points[2] = p[0];
            s.points[3] = p[1];
        }
        draw();
    });
    function finish(event) {
        if (state.laserOn) { state.laserOn = false; return; }
        if (!state.drag) return;
        var s = state.drag.shape;
        state.drag = null;
        if (s.kind === 'pen' && s.points.length === 4) s.points.push(s.points[0] + 1, s.points[1]);
        send(record('shapeAdd', s, newShapeId()));
    }
    board.addEventListener('pointerup', finish);
    board.addEventListener('pointercancel', finish);

    function laserMove(p) {
        var now = Date.now();
        state.laser = p;
        draw();
        if (now - state.lastLaser >= LASER_INTERVAL_MS) {
            state.lastLaser = now;
            flashExternal.call('OnLaserChange', p[0] + ',' + p[1]);
        }
    }

    function showDoc(doc) {
        if (!doc || typeof doc !== 'object') return false;
        state.doc = {m_FileID: Number(doc.m_FileID) || 0, m_DocType: Number(doc.m_DocType) || 0,
                     m_PageCount: Number(doc.m_PageCount) || 1, m_curPageNum: Number(doc.m_curPageNum) || 1,
                     m_NewFileName: doc.m_NewFileName ? String(doc.m_NewFileName) : '',
                     m_FileType: doc.m_FileType ? String(doc.m_FileType) : '', m_DocName: doc.m_DocName ? String(doc.m_DocName) : ''};
        draw();
        return true;
    }

    function pageRecord(page) {
        var d = state.doc;
        return {m_FileID: d.m_FileID, m_DocType: d.m_DocType, m_PageCount: d.m_PageCount, m_curPageNum: page,
                m_NewFileName: d.m_NewFileName, m_FileType: d.m_FileType, m_DocName: d.m_DocName};
    }

    // Next page: the host adds a whiteboard page past the last and shows it.
    function pageDown() {
        if (!state.doc || !canDraw()) return;
        var next = state.doc.m_curPageNum + 1;
        if (state.doc.m_FileID !== 0 && next > state.doc.m_PageCount) return;
        flashExternal.call('OnPageDown', pageRecord(next));
    }
    function pageUp() {
        if (!state.doc || !canDraw() || state.doc.m_curPageNum <= 1) return;
        state.doc.m_curPageNum -= 1;
        draw();
        flashExternal.call('OnGoPage', pageRecord(state.doc.m_curPageNum));
    }

    function applyTexts() {
        var t = texts();
        var ids = ['pen', 'line', 'rect', 'ellipse', 'text', 'eraser', 'laser', 'clear', 'zoom', 'open', 'operate', 'screen'];
        ids.forEach(function (id) { document.getElementById(id).textContent = t[id]; });
        applyMaxText();
        draw();
    }
    // The host covers the whole screen with the board while it is full
    // screen: the button then offers the way back.
    function fullScreen() {
        return window.innerWidth >= screen.width && window.innerHeight >= screen.height;
    }
    function applyMaxText() {
        var t = texts();
        document.getElementById('max').textContent = fullScreen() ? t.restore : t.max;
    }
    function applyRights() {
        var drawing = canDraw();
        ['pen', 'line', 'rect', 'ellipse', 'text', 'eraser', 'clear', 'prev', 'next'].forEach(function (id) {
            document.getElementById(id).disabled = !drawing;
        });
        document.getElementById('open').disabled = !state.canOpen;
        // The screenshot goes up as a document: the same right as opening one.
        document.getElementById('screen').disabled = !state.canOpen;
        document.getElementById('operate').disabled = state.control === 1;
    }

    Array.prototype.forEach.call(document.querySelectorAll('[data-tool]'), function (button) {
        button.addEventListener('click', function () {
            state.tool = button.getAttribute('data-tool');
            Array.prototype.forEach.call(document.querySelectorAll('[data-tool]'), function (b) {
                b.classList.toggle('on', b === button);
            });
        });
    });
    document.getElementById('clear').addEventListener('click', function () {
        if (state.doc && canDraw()) send(record('pageClear'));
    });
    document.getElementById('prev').addEventListener('click', pageUp);
    document.getElementById('next').addEventListener('click', pageDown);
    document.getElementById('zoom').addEventListener('click', function () {
        state.zoom = state.zoom >= 2 ? 1 : state.zoom + 0.5;
        setZoom(state.zoom);
        flashExternal.call('ZoomInfo', 1, state.zoom);
    });
    document.getElementById('open').addEventListener('click', function () { flashExternal.call('OpenFile'); });
    document.getElementById('operate').addEventListener('click', function () { flashExternal.call('RequestOperate'); });
    document.getElementById('screen').addEventListener('click', function () { flashExternal.call('CatchScreen'); });
    document.getElementById('max').addEventListener('click', function () { flashExternal.call('OnWBMaxSize'); });
    stage.addEventListener('scroll', function () {
        if (canDraw() && !state.scrolling) flashExternal.call('OnWBScroll', stage.scrollLeft, stage.scrollTop);
        state.scrolling = false;
    });
    document.addEventListener('keydown', function (event) {
        if (event.key === 'PageDown' || event.key === 'ArrowDown') pageDown();
        if (event.key === 'PageUp' || event.key === 'ArrowUp') pageUp();
    });

    function setZoom(value) {
        var z = Math.max(0.25, Math.min(4, Number(value) || 1));
        board.style.width = (board.width * z) + 'px';
        board.style.height = (board.height * z) + 'px';
    }

    function fit() {
        var w = Math.max(100, stage.clientWidth - 4);
        board.style.width = w + 'px';
        board.style.height = Math.round(w * board.height / board.width) + 'px';
    }
    window.addEventListener('resize', fit);
    window.addEventListener('resize', applyMaxText);

    var cb = flashExternal.addCallback;
    cb('InitWB', function (meetingId, userId, name, server, music, locale) {
        state.userId = Number(userId) || 0;
        state.name = String(name || '');
        state.server = /^https?:\/\//.test(String(server || '')) ? String(server) : '';
        state.locale = TEXTS[locale] ? locale : 'en_US';
        applyTexts();
        applyRights();
        return true;
    });
    cb('ShowPage', function (doc) { return showDoc(doc); });
    cb('PreloadDoc', function (doc) {
        if (doc && doc.m_NewFileName && Number(doc.m_FileID)) loadImage(pageAddress(doc, 1));
        return true;
    });
    cb('PreloadPage', function (page) {
        if (page && page.m_NewFileName) loadImage(pageAddress(page, Number(page.m_curPageNum) || 1));
        return true;
    });
    cb('OnPageUP', function () { pageUp(); return true; });
    cb('OnPageDown', function () { pageDown(); return true; });
    cb('OnShapeChange', function (change) {
        var applied = apply(change);
        if (applied) showChange(change);
        return applied;
    });
    cb('OnNotifyWBScroll', function (x, y) {
        state.scrolling = true;
        stage.scrollTo(Number(x) || 0, Number(y) || 0);
        return true;
    });
    cb('OnLaserPenInfo', function (value) {
        var parts = String(value).split(',').map(Number);
        if (parts.length === 2 && parts.every(function (v) { return v >= 0 && v <= SCALE; })) {
            state.laser = parts;
            draw();
        }
        return true;
    });
    cb('OnZoomInfo', function (type, value) { setZoom(value); return true; });
    cb('gotoStep', function () { return true; });
    cb('OnNotifyMediaChange', function () { return true; });
    cb('OnUserIn', function () { return true; });
    cb('ControlStatusChange', function (status) { state.control = Number(status) || 0; applyRights(); return true; });
    cb('OperateStatusChange', function (status) { state.operate = Number(status) || 0; applyRights(); return true; });
    cb('enableOpenFile', function (on) { state.canOpen = !!on; applyRights(); return true; });
    cb('playBKMusic', function () { return true; });
    cb('changeLanguage', function (locale) { state.locale = TEXTS[locale] ? locale : 'en_US'; applyTexts(); return true; });
    cb('GetCurPage', function () {
        var d = state.doc || {m_FileID: 0, m_curPageNum: 1, m_PageCount: 1};
        return {m_FileID: d.m_FileID, m_curPageNum: d.m_curPageNum, m_PageCount: d.m_PageCount};
    });
    // For tests and diagnostics: how many shapes the page shown holds.
    cb('ShapeCount', function () {
        if (!state.doc) return 0;
        return (state.shapes[key(state.doc.m_FileID, state.doc.m_curPageNum)] || []).length;
    });

    // The whiteboard's first page until the host shows another.
    showDoc({m_FileID: 0, m_DocType: 1, m_PageCount: 1, m_curPageNum: 1, m_FileType: '.baiban'});
    applyTexts();
    applyRights();
    fit();
    window.addEventListener('load', function () { flashExternal.call('createcomplete'); });
}());
